// File names that look like markup are shown as the names they are, and
// nothing in them is ever loaded or run.
#include "core/plans/ChangeCommand.h"
#include "platform/PosixPlatform.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/RunPlan.h"
#include "tests/ui/FolderAnswer.h"
#include "tests/ui/ModalDriver.h"
#include "ui/DateSet.h"
#include "ui/browse/BrowsingSession.h"
#include "ui/browse/DirectoryError.h"
#include "ui/browse/FileListModel.h"
#include "ui/browse/FolderTreeModel.h"
#include "ui/preview/TPreviewForm.h"
#include "ui/preview/TShiftForm.h"
#include "ui/run/TProgressForm.h"
#include "ui/widgets/MessageBoxNotifier.h"

#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Ends the process if the window's thread hangs: a blocked event loop can
// run no timer of its own.
class HangWatchdog {
public:
    explicit HangWatchdog(std::chrono::seconds limit)
        : thread_([this, limit] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!done_.wait_for(lock, limit, [this] { return finished_; })) {
                  std::fputs("FAIL: the window's thread hung\n", stderr);
                  std::_Exit(1);
              }
          })
    {
    }
    ~HangWatchdog()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        done_.notify_one();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

// Nothing that starts a line or turns the text around.
bool IsOneLineInOrder(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x061C || u == 0x200E || u == 0x200F ||
            (u >= 0x2028 && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069)) {
            return false;
        }
    }
    return true;
}

QString ToolTipText(const QString& toolTip)
{
    QTextDocument shown;
    shown.setHtml(toolTip);
    return shown.toPlainText();
}

}  // namespace

class NamesAsPlainTextTest : public QObject {
    Q_OBJECT

private:
    RecordingNotifier notifier;
    PosixPlatform platform;

private slots:
    void dialogHeaderAndItsTooltipShowTheNameLiterally_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("image from a FIFO") << QStringLiteral("<img src=f>.txt");
        QTest::newRow("image from a device") << QStringLiteral("<img src=file:%2Fdev%2Fzero>.txt");
        QTest::newRow("bold") << QStringLiteral("<b>x.txt");
        QTest::newRow("heading") << QStringLiteral("<h1>x.txt");
        QTest::newRow("entities") << QStringLiteral("a&lt;b&gt;.txt");
        QTest::newRow("blanks") << QStringLiteral("a   b.txt");
    }

    void dialogHeaderAndItsTooltipShowTheNameLiterally()
    {
        QFETCH(QString, name);
        QTemporaryDir temp;
        char oldCwd[PATH_MAX];
        QVERIFY(::getcwd(oldCwd, sizeof oldCwd) != nullptr);
        QCOMPARE(::chdir(QFile::encodeName(temp.path()).constData()), 0);
        // A reader of "f" would wait here for a writer that never comes.
        QCOMPARE(::mkfifo("f", 0644), 0);

        TDateSetForm form(notifier, platform);
        form.SetHeaderText((temp.path() + '/' + name).toStdString());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.Label1->textFormat(), Qt::PlainText);
        QCOMPARE(form.Label1->text(), temp.path() + '/' + name);
        {
            const HangWatchdog watchdog(std::chrono::seconds(20));
            QToolTip::showText(form.Label1->mapToGlobal(QPoint(2, 2)), form.Label1->toolTip(), form.Label1);
            QTRY_VERIFY(QToolTip::isVisible());
            // What the tooltip shows, as plain text, is the path itself.
            QTextDocument shown;
            shown.setHtml(QToolTip::text());
            QCOMPARE(shown.toPlainText(), temp.path() + '/' + name);
            QToolTip::hideText();
        }
        QCOMPARE(::chdir(oldCwd), 0);
    }

    void errorBoxShowsItsMessageAsPlainText()
    {
        MessageBoxNotifier boxes;
        const QString message = QStringLiteral("ﾌｧｲﾙ/tmp/<b>x.txtがｵｰﾌﾟﾝできません。");
        Qt::TextFormat format = Qt::AutoText;
        QString text;
        QString title;
        ModalDriver driver([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box != nullptr);
            format = box->textFormat();
            text = box->text();
            title = box->windowTitle();
            box->accept();
        });
        boxes.ShowError(message.toStdString());
        QVERIFY(driver.Reached());
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(text, message);
        QCOMPARE(title, QStringLiteral("ｴﾗｰ"));
    }

    void progressShowsTheFileNameLiterally()
    {
        TProgressForm form;
        form.SetAction(QStringLiteral("日付を変更しています"));
        form.SetProgress(1, 3, "<b>x.txt");
        QCOMPARE(form.FileNameLabel->textFormat(), Qt::PlainText);
        QCOMPARE(form.FileNameLabel->text(), QStringLiteral("<b>x.txt"));
        QTextDocument tip;
        tip.setHtml(form.FileNameLabel->toolTip());
        QCOMPARE(tip.toPlainText(), QStringLiteral("<b>x.txt"));
    }

    // Every label of the windows a run and a preview show takes its text as
    // it is: a name or a count put there later can never be read as markup.
    void everyLabelOfTheRunAndPreviewWindowsIsPlainText()
    {
        TProgressForm progress;
        TPreviewForm preview;
        TShiftForm shift(notifier);
        for (QWidget* window : std::initializer_list<QWidget*>{&progress, &preview, &shift}) {
            const QList<QLabel*> labels = window->findChildren<QLabel*>();
            QVERIFY(!labels.isEmpty());
            for (const QLabel* label : labels) {
                QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
            }
        }
    }

    // Names that would break a line, reorder the text around them or forge a
    // line of a message: every place that shows one shows it on one line, in
    // its order, the same way; its tool tip tells the exact name.
    void hostileNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("exact");
        QTest::newRow("line feed") << QByteArray("a\nb.txt") << QStringLiteral("a\uFFFDb.txt")
                                   << QStringLiteral("a\\u000Ab.txt");
        QTest::newRow("carriage return") << QByteArray("a\rb.txt") << QStringLiteral("a\uFFFDb.txt")
                                         << QStringLiteral("a\\u000Db.txt");
        QTest::newRow("line separator") << QByteArray("a\xe2\x80\xa8z.txt") << QStringLiteral("a\uFFFDz.txt")
                                        << QStringLiteral("a\\u2028z.txt");
        QTest::newRow("paragraph separator")
            << QByteArray("a\xe2\x80\xa9z.txt") << QStringLiteral("a\uFFFDz.txt") << QStringLiteral("a\\u2029z.txt");
        QTest::newRow("right-to-left override")
            << QByteArray("c\xe2\x80\xaetxt.exe") << QStringLiteral("c\uFFFDtxt.exe")
            << QStringLiteral("c\\u202Etxt.exe");
        QTest::newRow("right-to-left isolate")
            << QByteArray("\xe2\x81\xa7gpj.exe") << QStringLiteral("\uFFFDgpj.exe") << QStringLiteral("\\u2067gpj.exe");
        QTest::newRow("a forged line of the notice")
            << QByteArray("x\n\xe3\x81\xbb\xe3\x81\x8b 0 \xe4\xbb\xb6") << QStringLiteral("x\uFFFDほか 0 件")
            << QStringLiteral("x\\u000Aほか 0 件");
        QTest::newRow("C1 next line") << QByteArray("a\xc2\x85z") << QStringLiteral("a\uFFFDz")
                                      << QStringLiteral("a\\u0085z");
        QTest::newRow("escape") << QByteArray("a\x1b[2Jz") << QStringLiteral("a\uFFFD[2Jz")
                                << QStringLiteral("a\\u001B[2Jz");
        QTest::newRow("not UTF-8") << QByteArray("\x93\xfa.txt") << QStringLiteral("\uFFFD\uFFFD.txt")
                                   << QStringLiteral("\\x93\\xFA.txt");
    }

    void hostileNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);
        QFETCH(QString, exact);
        const std::string bytes = name.toStdString();
        const std::string folder = "/tmp/" + bytes;

        // The file list, over a real folder holding a file of that name; the
        // tool tip's first line is the name (its date, once read, the second).
        QTemporaryDir listed;
        QVERIFY(listed.isValid());
        const std::string listedPath = QFile::encodeName(listed.path()).toStdString();
        std::fclose(std::fopen((listedPath + "/" + bytes).c_str(), "w"));
        BrowsingSession session;
        FileListModel files(session);
        session.Open({listedPath});
        QTRY_VERIFY(session.IsListComplete() && !session.IsReading());
        QCOMPARE(files.rowCount(), 1);
        QCOMPARE(files.index(0).data().toString(), shown);
        QCOMPARE(ToolTipText(files.index(0).data(Qt::ToolTipRole).toString()).section(QLatin1Char('\n'), 0, 0), exact);
        ::unlink((listedPath + "/" + bytes).c_str());

        // The folder tree: the folder on the way down and a subfolder.
        NameList subfolders;
        subfolders.Add(bytes);
        BrowsingSession folders(AnswerEveryFolderWith(std::move(subfolders)));
        FolderTreeModel tree(folders);
        folders.Open({folder});
        QTRY_VERIFY(!folders.IsReading() && !folders.IsFolderPending());
        const QModelIndex current = tree.CurrentFolder();
        QCOMPARE(current.data().toString(), shown);
        QCOMPARE(ToolTipText(current.data(Qt::ToolTipRole).toString()), exact);
        QCOMPARE(tree.index(0, 0, current).data().toString(), shown);

        // The date dialog's one-line header.
        TDateSetForm dialog(notifier, platform);
        dialog.SetHeaderText(folder);
        QCOMPARE(dialog.Label1->text(), "/tmp/" + shown);
        QCOMPARE(ToolTipText(dialog.Label1->toolTip()), "/tmp/" + exact);

        // The progress window.
        TProgressForm progress;
        progress.SetAction(QStringLiteral("日付を変更しています"));
        progress.SetProgress(1, 3, bytes);
        QCOMPARE(progress.FileNameLabel->text(), shown);
        QCOMPARE(ToolTipText(progress.FileNameLabel->toolTip()), exact);

        // The messages: a file that cannot be opened, files changed since a
        // change, a folder that cannot be read. Each name stays on its line.
        RecordingNotifier messages;
        FileSet missing("/nonexistent-folder/");
        missing.Add(bytes, false);
        RunResult result = RunPlan(Plan::SetAll(std::move(missing), FileTime{1, 0}, 0), platform);
        QVERIFY(result.failure.has_value());
        result.changedSince = {folder, "/tmp/b.txt"};
        ReportRunResult(result, messages);
        messages.events.push_back(DirectoryErrorMessage(folder, EIO));
        std::erase(messages.events, std::string("beep"));
        QCOMPARE(messages.events.size(), std::size_t(3));
        for (const std::string& message : messages.events) {
            const QStringList lines = QString::fromStdString(message).split('\n');
            for (const QString& line : lines) {
                QVERIFY2(IsOneLineInOrder(line), qPrintable(line));
            }
            QVERIFY2(std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(shown); }),
                     qPrintable(QString::fromStdString(message)));
        }
        const QStringList notice = QString::fromStdString(messages.events.at(1)).split('\n');
        QVERIFY(!notice.contains(QStringLiteral("ほか 0 件")));
        QCOMPARE(notice.mid(notice.size() - 2), (QStringList{"/tmp/" + shown, QStringLiteral("/tmp/b.txt")}));

        // The error box shows the message on the lines it has.
        MessageBoxNotifier boxes;
        QString boxText;
        ModalDriver driver([&](QWidget* modal) {
            boxText = static_cast<QMessageBox*>(modal)->text();
            static_cast<QMessageBox*>(modal)->accept();
        });
        boxes.ShowError(messages.events.at(0));
        QVERIFY(driver.Reached());
        QCOMPARE(boxText, QString::fromStdString(messages.events.at(0)));
    }

    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }
};

QTEST_MAIN(NamesAsPlainTextTest)
#include "NamesAsPlainTextTest.moc"

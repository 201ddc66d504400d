// File names that look like markup are shown as the names they are, and
// nothing in them is ever loaded or run.
#include "platform/PosixPlatform.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/ui/ModalDriver.h"
#include "ui/DateSet.h"
#include "ui/run/TProgressForm.h"
#include "ui/widgets/MessageBoxNotifier.h"

#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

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

    void cleanup() { QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()); }
};

QTEST_MAIN(NamesAsPlainTextTest)
#include "NamesAsPlainTextTest.moc"

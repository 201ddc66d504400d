// Changing and taking back through the real windows, with the files changed
// on a worker thread: progress, stop, and Ctrl+Z.
#include "platform/PosixPlatform.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/SlowPlatform.h"
#include "tests/ui/ActiveWindow.h"
#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/ModalDriver.h"
#include "ui/DateSet.h"
#include "ui/Main.h"
#include "ui/browse/BrowserItems.h"
#include "ui/browse/TFileListBox.h"
#include "ui/run/ProgressTracker.h"
#include "ui/run/RunController.h"
#include "ui/run/RunJob.h"
#include "ui/run/RunSummary.h"
#include "ui/run/TProgressForm.h"
#include "ui/widgets/MessageBoxNotifier.h"
#include "ui/widgets/TStatusLine.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <chrono>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr time_t kConfirmed = 1714991696;  // 2024-05-06 12:34:56 in Berlin summer time

bool IsDateDialog(QWidget* modal)
{
    return qobject_cast<TDateSetForm*>(modal) != nullptr;
}

struct stat StatOf(const std::string& path)
{
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status;
}

// Counts how often a window is shown.
class ShowCounter : public QObject {
public:
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            ++shown;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

class BackgroundRunTest : public QObject, public MainWindowFixture {
    Q_OBJECT

private:
    RecordingNotifier notifier;
    PosixPlatform posix;
    SlowPlatform slow{posix, 5ms};
    ShowCounter progressShows;

    static std::string Numbered(int i)
    {
        char name[32];
        std::snprintf(name, sizeof name, "f%04d.txt", i);
        return name;
    }

    void MakeFiles(int count)
    {
        for (int i = 0; i < count; ++i) {
            const std::string path = PathOf(Numbered(i));
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, "data", 4), 4);
            ::close(fd);
            // Times with nanoseconds, which only an exact restore keeps.
            const timespec times[2] = {{1'100'000'000, 111'111'111}, {1'200'000'000 + i, 123'456'789}};
            QCOMPARE(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        }
    }

    void Start(Platform& platform)
    {
        OpenWindows(notifier, platform, posix, [this] { MainForm->ProgressForm->installEventFilter(&progressShows); });
        QVERIFY(MainForm->FileListBox1->model()->rowCount() > 0);
    }

    // Selects every file, presses 変更 and confirms 2024-05-06 12:34:57.
    void ChangeAll()
    {
        MainForm->FileListBox1->setFocus();
        QTest::keyClick(MainForm->FileListBox1, Qt::Key_A, Qt::ControlModifier);
        ModalDriver driver([](QWidget* modal) {
            auto* form = qobject_cast<TDateSetForm*>(modal);
            QVERIFY(form != nullptr);
            const QStringList fields = {"2024", "05", "06", "12", "34", "57"};
            QLineEdit* edits[] = {form->EditY, form->EditM, form->EditD, form->EditH, form->EditF, form->EditS};
            for (int i = 0; i < 6; ++i) {
                edits[i]->setText(fields[i]);
            }
            QTest::keyClick(form->EditS, Qt::Key_Return);
        });
        MainForm->ChangeBitBtnClick();
        QVERIFY(driver.Reached());
    }

    QString Status() const { return MainForm->StatusLine->Text(); }

    // Selects the one file and presses 変更: returns at once, whatever the file system does.
    void ChangeOne(const std::string& name)
    {
        MainForm->FileListBox1->setFocus();
        QTest::keyClick(MainForm->FileListBox1, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(MainForm->SelectedCount(), 1);
        QCOMPARE(MainForm->GetSelectFileName(), name);
        MainForm->ChangeBitBtnClick();
    }

    // Shortcuts go to the active window; a closed dialog may leave none active.
    void Activate() { QVERIFY(MakeActive(MainForm)); }

    // Waits until the progress window has been refreshed count more times:
    // what it shows must outlast its refreshes.
    void WaitForProgressRefreshes(int count) const
    {
        QTimer* refresh = nullptr;
        const auto* tracker = MainForm->findChild<ProgressTracker*>();
        QVERIFY(tracker != nullptr);
        for (QTimer* timer : tracker->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!timer->isSingleShot() && timer->isActive()) {
                refresh = timer;
            }
        }
        QVERIFY2(refresh != nullptr, "no progress refresh is running");
        QSignalSpy ticks(refresh, &QTimer::timeout);
        QTRY_VERIFY(ticks.count() >= count);
    }

    // Asks the program to end as a person would.
    void RequestClose(const QString& how)
    {
        if (how == "閉じる") {
            QTest::mouseClick(MainForm->BitBtn1, Qt::LeftButton);
        } else if (how == "close box") {
            MainForm->windowHandle()->close();
        } else if (how == "Ctrl+Q in the progress window") {
            QTest::keyClick(MainForm->ProgressForm, Qt::Key_Q, Qt::ControlModifier);
        } else {
            Activate();
            QTest::keyClick(MainForm->FileListBox1, how == "Ctrl+W" ? Qt::Key_W : Qt::Key_Q, Qt::ControlModifier);
        }
    }

    void PressUndo()
    {
        Activate();
        MainForm->FileListBox1->setFocus();
        QTest::keyClick(MainForm->FileListBox1, Qt::Key_Z, Qt::ControlModifier);
    }

private slots:
    void init()
    {
        notifier.events.clear();
        notifier.answer = false;
        notifier.onQuestion = nullptr;
        progressShows.shown = 0;
        slow.writeOpens = 0;
        slow.readOpens = 0;
        slow.readOpensEnded = 0;
        slow.heldName.clear();
        slow.failingSet.clear();
        MakeFolder();
    }

    void cleanup()
    {
        slow.Release();
        CloseWindows();
        // A run left behind goes on with the test's platform, which it only
        // borrows here: it must end before the next test or the end.
        QTRY_COMPARE_WITH_TIMEOUT(RunJob::WorkersOut(), 0, 10000);
    }

    void aLongRunShowsProgressAndStopsAfterTheFileInHand()
    {
        MakeFiles(400);
        Start(slow);
        QSignalSpy finished(MainForm, &TMainForm::RunFinished);
        ChangeAll();
        // The window's thread is free: this wait runs on it.
        QTRY_VERIFY_WITH_TIMEOUT(MainForm->ProgressForm->isVisible(), 5000);
        QVERIFY(MainForm->IsRunning());
        QTRY_VERIFY(MainForm->ProgressForm->ProgressLabel->text().endsWith(QStringLiteral(" / 400")));
        QCOMPARE(MainForm->ProgressForm->windowTitle(), QStringLiteral("日付の変更"));

        // A second 変更 while it runs is refused, with the warning sound.
        {
            ModalDriver noDialog([](QWidget* modal) { modal->close(); });
            MainForm->ChangeBitBtnClick();
            QVERIFY(!noDialog.Reached());
            QCOMPARE(notifier.events, std::vector<std::string>{"beep"});
            notifier.events.clear();
        }

        QTest::keyClick(MainForm->ProgressForm, Qt::Key_Escape);
        QVERIFY(finished.wait(5000));
        QVERIFY(!MainForm->ProgressForm->isVisible());
        QVERIFY(notifier.events.empty());  // a stop is no failure

        // Exactly the files before the stop carry the new date, in list order.
        int changed = 0;
        while (changed < 400 && StatOf(PathOf(Numbered(changed))).st_mtim.tv_sec == kConfirmed) {
            ++changed;
        }
        QVERIFY2(changed > 0 && changed < 400, qPrintable(QString::number(changed)));
        for (int i = changed; i < 400; ++i) {
            QCOMPARE(StatOf(PathOf(Numbered(i))).st_mtim.tv_sec, time_t(1'200'000'000 + i));
        }
        QCOMPARE(Status(), QStringLiteral("400 個中 %1 個のファイルを変更して中止しました。").arg(changed));
        // Ctrl+Z takes back exactly those.
        MainForm->UndoLastChange();
        QVERIFY(finished.wait());
        QCOMPARE(Status(), QStringLiteral("%1 個のファイルを元に戻しました。").arg(changed));
    }

    void closingDuringARunEndsItAfterTheFileInHandFirst()
    {
        MakeFiles(400);
        Start(slow);
        ChangeAll();
        QTRY_VERIFY(slow.writeOpens > 0);
        notifier.answer = true;
        MainForm->close();
        QVERIFY(MainForm->isVisible());  // not in the middle of a file
        QTRY_VERIFY(!MainForm->isVisible());
        QVERIFY(!MainForm->IsRunning());
        QVERIFY(StatOf(PathOf(Numbered(399))).st_mtim.tv_sec != kConfirmed);
    }

    // Every way to end the program asks first while files are being
    // changed; the run goes on meanwhile. はい stops after the file in hand
    // and ends; いいえ lets the change finish.
    void endingDuringAChangeAsksFirst_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("stop");
        for (const char* how : {"Ctrl+Q", "Ctrl+W", "閉じる", "close box", "Ctrl+Q in the progress window"}) {
            QTest::newRow(QByteArray(how) + ", はい") << QString::fromUtf8(how) << true;
            QTest::newRow(QByteArray(how) + ", いいえ") << QString::fromUtf8(how) << false;
        }
    }

    void endingDuringAChangeAsksFirst()
    {
        QFETCH(QString, how);
        QFETCH(bool, stop);
        MakeFiles(3);
        slow.Hold();
        Start(slow);
        QSignalSpy finished(MainForm, &TMainForm::RunFinished);
        ChangeAll();
        QTRY_VERIFY(slow.writeOpens > 0);  // the first file in hand
        if (how.contains(QStringLiteral("progress"))) {
            QTRY_VERIFY_WITH_TIMEOUT(MainForm->ProgressForm->isVisible(), 5000);
        }
        notifier.answer = stop;
        bool runningWhileAsked = false;
        notifier.onQuestion = [&] { runningWhileAsked = MainForm->IsRunning() && finished.isEmpty(); };
        RequestClose(how);
        QCOMPARE(notifier.events, std::vector<std::string>{"question: 日付を変更しています。中止して終了しますか？"});
        QVERIFY(runningWhileAsked);
        QVERIFY(MainForm->isVisible());  // never in the middle of a file

        slow.Release();
        QVERIFY(finished.wait(5000));
        if (stop) {
            QTRY_VERIFY(!MainForm->isVisible());
            QCOMPARE(StatOf(PathOf(Numbered(0))).st_mtim.tv_sec, kConfirmed);
            QCOMPARE(StatOf(PathOf(Numbered(2))).st_mtim.tv_sec, time_t(1'200'000'002));
        } else {
            for (int i = 0; i < 3; ++i) {
                QCOMPARE(StatOf(PathOf(Numbered(i))).st_mtim.tv_sec, kConfirmed);
            }
            QCOMPARE(Status(), QStringLiteral("3 個のファイルの日付を変更しました。"));
            QCoreApplication::processEvents();
            QVERIFY(MainForm->isVisible());
        }
        QCOMPARE(notifier.events.size(), std::size_t(1));  // asked once, and nothing else shown
    }

    // Nothing to ask when no file is being changed: a start value being
    // read, or a change already told to stop, ends without a question.
    void endingAsksNothingWhenNoChangeGoesOn_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("start value being read") << "read";
        QTest::newRow("change stopping") << "stopping";
    }

    void endingAsksNothingWhenNoChangeGoesOn()
    {
        QFETCH(QString, what);
        MakeFiles(what == "read" ? 1 : 3);
        slow.Hold();
        Start(slow);
        if (what == "read") {
            ChangeOne(Numbered(0));
            QTRY_COMPARE(slow.readOpens.load(), 1);
        } else {
            ChangeAll();
            QTRY_VERIFY_WITH_TIMEOUT(MainForm->ProgressForm->isVisible(), 5000);
            QTest::keyClick(MainForm->ProgressForm, Qt::Key_Escape);
        }
        notifier.answer = false;  // were it asked, the program would stay
        RequestClose(QStringLiteral("Ctrl+Q"));
        slow.Release();
        QTRY_VERIFY(!MainForm->isVisible());
        QVERIFY(notifier.events.empty());
    }

    // The question as the program shows it, over the running change: Enter
    // keeps going, はい ends after the file in hand.
    void theQuestionBoxKeepsTheChangeGoingUnlessYes()
    {
        MessageBoxNotifier boxes;
        MakeFiles(3);
        slow.Hold();
        OpenWindows(boxes, slow, posix);
        QSignalSpy finished(MainForm, &TMainForm::RunFinished);
        ChangeAll();
        QTRY_VERIFY(slow.writeOpens > 0);
        const auto isQuestion = [](QWidget* modal) { return modal->objectName() == "QuestionMessageBox"; };
        QString asked;
        {
            ModalDriver enter(
                [&](QWidget* modal) {
                    asked = qobject_cast<QMessageBox*>(modal)->text();
                    QTest::keyClick(modal, Qt::Key_Return);
                },
                isQuestion);
            RequestClose(QStringLiteral("Ctrl+Q"));
            QVERIFY(enter.Reached());
        }
        QCOMPARE(asked, QStringLiteral("日付を変更しています。中止して終了しますか？"));
        QVERIFY(MainForm->isVisible());
        QVERIFY(MainForm->IsRunning());
        QVERIFY(finished.isEmpty());

        ModalDriver yes([](QWidget* modal) { modal->findChild<QPushButton*>(QStringLiteral("YesButton"))->click(); },
                        isQuestion);
        RequestClose(QStringLiteral("Ctrl+Q"));
        QVERIFY(yes.Reached());
        slow.Release();
        QTRY_VERIFY(!MainForm->isVisible());
        QCOMPARE(StatOf(PathOf(Numbered(0))).st_mtim.tv_sec, kConfirmed);
        QCOMPARE(StatOf(PathOf(Numbered(2))).st_mtim.tv_sec, time_t(1'200'000'002));
    }

    // A change that ends while the question is up takes the question with
    // it: the window stays, and says how the change ended.
    void theQuestionGoesWhenTheChangeEnds()
    {
        MessageBoxNotifier boxes;
        MakeFiles(3);
        slow.Hold();
        OpenWindows(boxes, slow, posix);
        QSignalSpy finished(MainForm, &TMainForm::RunFinished);
        ChangeAll();
        QTRY_VERIFY(slow.writeOpens > 0);
        QElapsedTimer asked;
        ModalDriver release(
            [&](QWidget*) {
                asked.start();
                slow.Release();
            },
            [](QWidget* modal) { return modal->objectName() == "QuestionMessageBox"; });
        RequestClose(QStringLiteral("Ctrl+Q"));
        QVERIFY(release.Reached());
        // Well before the driver's own watchdog would have closed it.
        QVERIFY(asked.elapsed() < 3000);
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(MainForm->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(Status(), QStringLiteral("3 個のファイルの日付を変更しました。"));
    }

    void theProgressSaysItIsStoppingUntilTheFileInHandIsDone()
    {
        MakeFiles(3);
        slow.Hold();
        Start(slow);
        QSignalSpy finished(MainForm, &TMainForm::RunFinished);
        ChangeAll();
        QTRY_VERIFY_WITH_TIMEOUT(MainForm->ProgressForm->isVisible(), 5000);
        QTest::keyClick(MainForm->ProgressForm, Qt::Key_Escape);
        // Several refreshes of the progress pass while the first file is held.
        WaitForProgressRefreshes(3);
        QCOMPARE(MainForm->ProgressForm->ProgressLabel->text(), QStringLiteral("中止しています…"));
        QVERIFY(!MainForm->ProgressForm->StopBitBtn->isEnabled());

        slow.Release();
        QVERIFY(finished.wait(5000));
        QCOMPARE(StatOf(PathOf(Numbered(0))).st_mtim.tv_sec, kConfirmed);
        QCOMPARE(StatOf(PathOf(Numbered(1))).st_mtim.tv_sec, time_t(1'200'000'001));
    }

    void closingBeforeTheProgressShowsIsShownAsStopping()
    {
        MakeFiles(3);
        slow.Hold();
        Start(slow);
        ChangeAll();
        // In the middle of the first file, before the progress appears.
        QTRY_VERIFY(slow.writeOpens > 0);
        notifier.answer = true;
        MainForm->close();
        QVERIFY(!MainForm->ProgressForm->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(MainForm->ProgressForm->isVisible(), 5000);
        WaitForProgressRefreshes(2);
        QCOMPARE(MainForm->ProgressForm->ProgressLabel->text(), QStringLiteral("中止しています…"));

        slow.Release();
        QTRY_VERIFY(!MainForm->isVisible());
        QCOMPARE(StatOf(PathOf(Numbered(1))).st_mtim.tv_sec, time_t(1'200'000'001));
    }

    void aShortRunShowsNothingExtra()
    {
        MakeFiles(3);
        Start(posix);
        QSignalSpy finished(MainForm, &TMainForm::RunFinished);
        ChangeAll();
        QVERIFY(finished.wait());
        QCOMPARE(progressShows.shown, 0);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(StatOf(PathOf(Numbered(i))).st_mtim.tv_sec, kConfirmed);
        }
        QCOMPARE(Status(), QStringLiteral("3 個のファイルの日付を変更しました。"));
    }

    void ctrlZGivesEveryFileItsExactTimeBackExceptOnesChangedSince()
    {
        MakeFiles(3);
        Start(posix);
        QSignalSpy finished(MainForm, &TMainForm::RunFinished);
        ChangeAll();
        QVERIFY(finished.wait());

        // Another program touches the middle file after the change.
        const timespec touched[2] = {{0, UTIME_OMIT}, {1'300'000'000, 5}};
        QCOMPARE(::utimensat(AT_FDCWD, PathOf(Numbered(1)).c_str(), touched, 0), 0);

        // In the mask field Ctrl+Z undoes typing, not the change.
        Activate();
        MainForm->Edit1->setFocus();
        MainForm->Edit1->insert(QStringLiteral("x"));
        QTest::keyClick(MainForm->Edit1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(MainForm->Edit1->text(), QStringLiteral("*.*"));
        QVERIFY(!MainForm->IsRunning());
        QCOMPARE(StatOf(PathOf(Numbered(0))).st_mtim.tv_sec, kConfirmed);

        PressUndo();
        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(
            Status(),
            QStringLiteral("2 個のファイルを元に戻しました。1 個はほかのプログラムが変えていたため、そのままです。"));
        for (const int i : {0, 2}) {
            const struct stat status = StatOf(PathOf(Numbered(i)));
            QCOMPARE(status.st_mtim.tv_sec, time_t(1'200'000'000 + i));
            QCOMPARE(status.st_mtim.tv_nsec, 123'456'789L);
            QCOMPARE(status.st_atim.tv_sec, time_t(1'100'000'000));
            QCOMPARE(status.st_atim.tv_nsec, 111'111'111L);
            QCOMPARE(status.st_size, off_t(4));
        }
        QCOMPARE(StatOf(PathOf(Numbered(1))).st_mtim.tv_sec, time_t(1'300'000'000));
        // Its row shows the time it has, not the one the change gave it.
        const QModelIndex skipped = MainForm->FileListBox1->model()->index(1, 0);
        QTRY_COMPARE(skipped.data(BrowserItems::LastWriteTextRole).toString(), QStringLiteral("2011/03/13 08:06:40"));
        // A notice, not an error: the file another program changed, on a line of its own.
        QCOMPARE(notifier.events.size(), std::size_t(1));
        QVERIFY(notifier.events[0].rfind("information: ", 0) == 0);
        QVERIFY(notifier.events[0].ends_with("\n" + PathOf(Numbered(1))));
        QCOMPARE(
            Status(),
            QStringLiteral("2 個のファイルを元に戻しました。1 個はほかのプログラムが変えていたため、そのままです。"));

        // Nothing is left to take back: the bell, and the status line says so.
        notifier.events.clear();
        PressUndo();
        QVERIFY(!MainForm->IsRunning());
        QCOMPARE(notifier.events, std::vector<std::string>{"beep"});
        QCOMPARE(Status(), QStringLiteral("元に戻す変更はありません。"));
    }

    // OK on the dialog as it opened for one file changes nothing: nothing is
    // claimed, and Ctrl+Z still takes back the change before it.
    void anUneditedOkIsNoChange()
    {
        MakeFiles(3);
        Start(posix);
        QSignalSpy finished(MainForm, &TMainForm::RunFinished);
        const auto confirm = [&](int row, const QString& year) {
            MainForm->FileListBox1->setFocus();
            MainForm->FileListBox1->selectionModel()->setCurrentIndex(MainForm->FileListBox1->model()->index(row, 0),
                                                                      QItemSelectionModel::ClearAndSelect);
            QCOMPARE(MainForm->SelectedIndices(), std::vector<int>{row});
            ModalDriver driver([year](QWidget* modal) {
                auto* form = qobject_cast<TDateSetForm*>(modal);
                QVERIFY(form != nullptr);
                if (!year.isEmpty()) {
                    form->EditY->setText(year);
                }
                QTest::keyClick(form->EditY, Qt::Key_Return);
            });
            const qsizetype before = finished.count();
            MainForm->ChangeBitBtnClick();
            QTRY_VERIFY(driver.Reached());
            QTRY_COMPARE(finished.count(), before + 1);
        };
        confirm(0, QStringLiteral("2098"));
        QCOMPARE(Status(), QStringLiteral("1 個のファイルの日付を変更しました。"));
        const time_t changed = StatOf(PathOf(Numbered(0))).st_mtim.tv_sec;
        QVERIFY(changed != time_t(1'200'000'000));

        confirm(1, QString());
        QCOMPARE(Status(), QStringLiteral("日付は変わりませんでした。"));
        QCOMPARE(StatOf(PathOf(Numbered(1))).st_mtim.tv_sec, time_t(1'200'000'001));
        QCOMPARE(StatOf(PathOf(Numbered(1))).st_mtim.tv_nsec, 123'456'789L);

        // The closed dialog may still count as active for a moment.
        QVERIFY(MakeActive(MainForm));
        PressUndo();
        QTRY_COMPARE(finished.count(), 3);
        QCOMPARE(Status(), QStringLiteral("1 個のファイルを元に戻しました。"));
        QCOMPARE(StatOf(PathOf(Numbered(0))).st_mtim.tv_sec, time_t(1'200'000'000));
        QCOMPARE(StatOf(PathOf(Numbered(0))).st_mtim.tv_nsec, 123'456'789L);
        QVERIFY(notifier.events.empty());
    }

    void ctrlZSaysHowManyFilesItRestored()
    {
        MakeFiles(3);
        Start(posix);
        QSignalSpy finished(MainForm, &TMainForm::RunFinished);
        // What an ended run left, handed on for the file list on the window's thread.
        auto* runs = MainForm->findChild<RunController*>();
        QVERIFY(runs != nullptr);
        std::vector<NamedTimes> handed;
        connect(runs, &RunController::TimesChanged, this, [&](const NamedTimes& times) {
            QCOMPARE(QThread::currentThread(), qApp->thread());
            handed.push_back(times);
        });
        ChangeAll();
        QVERIFY(finished.wait());
        PressUndo();
        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(Status(), QStringLiteral("3 個のファイルを元に戻しました。"));
        QVERIFY(notifier.events.empty());

        QCOMPARE(handed.size(), std::size_t(2));
        for (const NamedTimes& times : handed) {
            QCOMPARE(times.directory, dir + "/");
            QCOMPARE(times.names.Size(), std::size_t(3));
            QCOMPARE(times.times.size(), std::size_t(3));
        }
        for (std::size_t i = 0; i < 3; ++i) {
            QCOMPARE(std::string(handed[0].names[i]), Numbered(int(i)));
            QCOMPARE(handed[0].times[i].seconds, std::int64_t(kConfirmed));
            const struct stat status = StatOf(PathOf(Numbered(int(i))));
            QCOMPARE(handed[1].times[i].seconds, std::int64_t(status.st_mtim.tv_sec));
            QCOMPARE(handed[1].times[i].nanoseconds, std::int32_t(status.st_mtim.tv_nsec));
        }
    }

    void aFailureNamesTheFileItStoppedAtInTheStatusLine()
    {
        MakeFiles(5);
        Start(slow);
        // Another program holds the third file locked.
        const int holder = ::open(PathOf(Numbered(2)).c_str(), O_RDONLY);
        QVERIFY(holder >= 0);
        QCOMPARE(::flock(holder, LOCK_EX), 0);
        QSignalSpy finished(MainForm, &TMainForm::RunFinished);
        ChangeAll();
        QVERIFY(finished.wait(5000));
        ::close(holder);
        // The box keeps its fixed text; the status line says where and how far.
        const std::vector<std::string> expected = {"beep", "ﾌｧｲﾙ" + PathOf(Numbered(2)) + "がｵｰﾌﾟﾝできません。"};
        QCOMPARE(notifier.events, expected);
        QCOMPARE(Status(), QStringLiteral("5 個中 2 個のファイルを変更し、「f0002.txt」で止まりました。"));
        QCOMPARE(StatOf(PathOf(Numbered(1))).st_mtim.tv_sec, kConfirmed);
        QCOMPARE(StatOf(PathOf(Numbered(3))).st_mtim.tv_sec, time_t(1'200'000'003));
    }

    void aFailureIsToldAtOnceWhileACallOnAnotherFileIsOut()
    {
        // The third file's set fails while the fifth one's open, ahead, does
        // not come back: the run's end waits for neither.
        MakeFiles(5);
        slow.failingSet = Numbered(2);
        slow.heldName = Numbered(4);
        slow.Hold();
        Start(slow);
        QSignalSpy finished(MainForm, &TMainForm::RunFinished);
        ChangeAll();
        QVERIFY(finished.wait(5000));
        QCOMPARE(notifier.events, std::vector<std::string>{"日付がｾｯﾄできません。"});
        QCOMPARE(Status(), QStringLiteral("5 個中 2 個のファイルを変更し、「f0002.txt」で止まりました。"));
        QCOMPARE(StatOf(PathOf(Numbered(3))).st_mtim.tv_sec, time_t(1'200'000'003));
        slow.Release();
        // Ctrl+Z gives both back, to the nanosecond.
        PressUndo();
        QVERIFY(finished.wait(5000));
        QCOMPARE(Status(), QStringLiteral("2 個のファイルを元に戻しました。"));
        QCOMPARE(StatOf(PathOf(Numbered(1))).st_mtim.tv_nsec, 123'456'789);
        QCOMPARE(StatOf(PathOf(Numbered(1))).st_mtim.tv_sec, time_t(1'200'000'001));
    }

    void oneFileOnAShareThatWaitsIsReadOffTheWindowsThread()
    {
        MakeFiles(1);
        const time_t own = 1'200'000'000;  // 2008-01-10 22:20:00 in Berlin
        slow.Hold();
        Start(slow);
        QStringList seen;
        ModalDriver driver(
            [&](QWidget* modal) {
                auto* form = qobject_cast<TDateSetForm*>(modal);
                QVERIFY(form != nullptr);
                seen = {form->EditY->text(), form->EditM->text(), form->EditD->text(),
                        form->EditH->text(), form->EditF->text(), form->EditS->text()};
                QTest::keyClick(form->EditY, Qt::Key_Escape);
            },
            IsDateDialog);
        // Returns while the open is held: the window's thread never waits for a share.
        ChangeOne(Numbered(0));
        QTRY_COMPARE(slow.readOpens.load(), 1);
        QVERIFY(MainForm->IsRunning());
        QTRY_VERIFY_WITH_TIMEOUT(MainForm->ProgressForm->isVisible(), 5000);
        QVERIFY(MainForm->ProgressForm->ProgressLabel->text().startsWith(QStringLiteral("日付を読み込んでいます")));
        QVERIFY(!driver.Reached());

        // Once the share answers, the dialog opens with the file's own date.
        slow.Release();
        QTRY_VERIFY(driver.Reached());
        QCOMPARE(seen, (QStringList{"2008", "01", "10", "22", "20", "00"}));
        QVERIFY(!MainForm->ProgressForm->isVisible());
        QCOMPARE(StatOf(PathOf(Numbered(0))).st_mtim.tv_sec, own);
    }

    void escWhileTheStartValueIsReadCancelsTheChange()
    {
        MakeFiles(1);
        slow.Hold();
        Start(slow);
        ModalDriver driver([](QWidget* modal) { modal->close(); }, IsDateDialog);
        ChangeOne(Numbered(0));
        QTRY_VERIFY_WITH_TIMEOUT(MainForm->ProgressForm->isVisible(), 5000);
        QTest::keyClick(MainForm->ProgressForm, Qt::Key_Escape);
        // At once: reading changes nothing, so nothing is waited for.
        QVERIFY(!MainForm->ProgressForm->isVisible());
        QVERIFY(!MainForm->IsRunning());
        QCOMPARE(Status(), QStringLiteral("日付の読み込みを中止しました。"));

        // The share answers later: the read ends unseen and opens no dialog.
        slow.Release();
        QTRY_COMPARE(slow.readOpensEnded.load(), 1);
        QCoreApplication::processEvents();
        QVERIFY(!driver.Reached());
        QVERIFY(notifier.events.empty());
    }

    void aFileThatNeverComesBackIsLeftBehindAndTheWindowGivenBack()
    {
        MakeFiles(5);
        slow.Hold();  // the first file's open never comes back while the test runs
        Start(slow);
        QSignalSpy finished(MainForm, &TMainForm::RunFinished);
        ChangeAll();
        QTRY_VERIFY_WITH_TIMEOUT(MainForm->ProgressForm->isVisible(), 5000);
        QTRY_VERIFY(slow.writeOpens.load() >= 1);  // and a file or two opened ahead
        QTest::keyClick(MainForm->ProgressForm, Qt::Key_Escape);
        QCOMPARE(MainForm->ProgressForm->ProgressLabel->text(), QStringLiteral("中止しています…"));
        // It says the share does not answer, then gives the window back.
        QTRY_COMPARE(MainForm->ProgressForm->ProgressLabel->text(),
                     QStringLiteral("共有先が応答しません。待たずに中止します…"));
        QTRY_VERIFY_WITH_TIMEOUT(!MainForm->ProgressForm->isVisible(), 3000);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!MainForm->IsRunning());
        QVERIFY(notifier.events.empty());
        QCOMPARE(Status(), QStringLiteral("5 個中 0 個のファイルを変更して中止しました。"
                                          "「f0000.txt」は応答がなく、日付が変わったかどうか分かりません。"));

        // The window takes input again, and closes without waiting for the call.
        const int opened = slow.writeOpens.load();
        QVERIFY(opened <= 2);  // one at a time until an open has been timed: the run's and a helper's
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        MainForm->UndoLastChange();
        QCOMPARE(Status(), QStringLiteral("元に戻す変更はありません。"));
        MainForm->close();
        QVERIFY(!MainForm->isVisible());
        // Given up already: nothing asked (the beep is Ctrl+Z's).
        QCOMPARE(notifier.events, std::vector<std::string>{"beep"});
        QCOMPARE(slow.writeOpens.load(), opened);  // nothing more was begun
    }

    void ctrlQInTheProgressWindowEndsTheRunAndClosesTheProgram()
    {
        MakeFiles(3);
        slow.Hold();
        Start(slow);
        ChangeAll();
        QTRY_VERIFY_WITH_TIMEOUT(MainForm->ProgressForm->isVisible(), 5000);
        notifier.answer = true;
        QTest::keyClick(MainForm->ProgressForm, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(MainForm->ProgressForm->ProgressLabel->text(), QStringLiteral("中止しています…"));
        QTRY_VERIFY_WITH_TIMEOUT(!MainForm->isVisible(), 3000);
    }

    void countsCarryThousandsSeparators_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stopped change") << RunSummary::Stopped(RunSummary::Kind::Change, 50'793, 80'000)
                                        << QStringLiteral("80,000 個中 50,793 個のファイルを変更して中止しました。");
        QTest::newRow("stopped restore") << RunSummary::Stopped(RunSummary::Kind::Restore, 999, 1'000)
                                         << QStringLiteral("1,000 個中 999 個のファイルを元に戻して中止しました。");
        QTest::newRow("failed") << RunSummary::Failed(RunSummary::Kind::Change, 1'234, 1'000'000, "a\nb.txt")
                                << QStringLiteral(
                                       "1,000,000 個中 1,234 個のファイルを変更し、「a\uFFFDb.txt」で止まりました。");
        QTest::newRow("completed") << RunSummary::Completed(RunSummary::Kind::Change, 12'345)
                                   << QStringLiteral("12,345 個のファイルの日付を変更しました。");
    }

    void countsCarryThousandsSeparators()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }
};

QTEST_MAIN(BackgroundRunTest)
#include "BackgroundRunTest.moc"

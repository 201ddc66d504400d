// Changing and taking back through the real windows, with the files changed
// on a worker thread: progress, stop, and Ctrl+Z.
#include "platform/PosixPlatform.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/SlowPlatform.h"
#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/ModalDriver.h"
#include "ui/DateSet.h"
#include "ui/Main.h"
#include "ui/browse/TFileListBox.h"
#include "ui/run/TProgressForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr time_t kConfirmed = 1714991696;  // 2024-05-06 12:34:56 in Berlin summer time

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
        QVERIFY(MainForm->EntryCount() > 0);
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

    // Shortcuts go to the active window; a closed dialog may leave none active.
    void Activate()
    {
        MainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
    }

    // Waits until the progress window has been refreshed count more times:
    // what it shows must outlast its refreshes.
    static void WaitForProgressRefreshes(int count)
    {
        QTimer* refresh = nullptr;
        for (QTimer* timer : MainForm->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!timer->isSingleShot() && timer->isActive()) {
                refresh = timer;
            }
        }
        QVERIFY2(refresh != nullptr, "no progress refresh is running");
        QSignalSpy ticks(refresh, &QTimer::timeout);
        QTRY_VERIFY(ticks.count() >= count);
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
        progressShows.shown = 0;
        slow.writeOpens = 0;
        MakeFolder();
    }

    void cleanup()
    {
        slow.Release();
        CloseWindows();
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
        ModalDriver noDialog([](QWidget* modal) { modal->close(); });
        MainForm->ChangeBitBtnClick();
        QVERIFY(!noDialog.Reached());
        QCOMPARE(notifier.events, std::vector<std::string>{"beep"});
        notifier.events.clear();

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
        QCOMPARE(MainForm->UndoableCount(), std::size_t(changed));
    }

    void closingDuringARunEndsItAfterTheFileInHandFirst()
    {
        MakeFiles(400);
        Start(slow);
        ChangeAll();
        QTRY_VERIFY(slow.writeOpens > 0);
        MainForm->close();
        QVERIFY(MainForm->isVisible());  // not in the middle of a file
        QTRY_VERIFY(!MainForm->isVisible());
        QVERIFY(!MainForm->IsRunning());
        QVERIFY(StatOf(PathOf(Numbered(399))).st_mtim.tv_sec != kConfirmed);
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
    }

    void ctrlZGivesEveryFileItsExactTimeBackExceptOnesChangedSince()
    {
        MakeFiles(3);
        Start(posix);
        QSignalSpy finished(MainForm, &TMainForm::RunFinished);
        ChangeAll();
        QVERIFY(finished.wait());
        QCOMPARE(MainForm->UndoableCount(), std::size_t(3));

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
        for (const int i : {0, 2}) {
            const struct stat status = StatOf(PathOf(Numbered(i)));
            QCOMPARE(status.st_mtim.tv_sec, time_t(1'200'000'000 + i));
            QCOMPARE(status.st_mtim.tv_nsec, 123'456'789L);
            QCOMPARE(status.st_atim.tv_sec, time_t(1'100'000'000));
            QCOMPARE(status.st_atim.tv_nsec, 111'111'111L);
            QCOMPARE(status.st_size, off_t(4));
        }
        QCOMPARE(StatOf(PathOf(Numbered(1))).st_mtim.tv_sec, time_t(1'300'000'000));
        QCOMPARE(notifier.events.size(), std::size_t(1));
        QVERIFY(notifier.events[0].find(PathOf(Numbered(1))) != std::string::npos);

        // Nothing is left to take back.
        notifier.events.clear();
        PressUndo();
        QVERIFY(!MainForm->IsRunning());
        QCOMPARE(notifier.events, std::vector<std::string>{"beep"});
    }
};

QTEST_MAIN(BackgroundRunTest)
#include "BackgroundRunTest.moc"

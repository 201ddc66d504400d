// The file list's menu through the real window: each way to give the
// selection times of its own opens the preview, OK sets exactly what it
// showed, キャンセル changes nothing, and Ctrl+Z takes it back to the
// nanosecond. Names with dates in them need no photo; capture times are
// tested on real photos in the platform's tests.
#include "platform/PosixPlatform.h"
#include "tests/support/BuiltMediaModule.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/SlowPlatform.h"
#include "tests/ui/ActiveWindow.h"
#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/ModalDriver.h"
#include "ui/Main.h"
#include "ui/browse/BrowsingSession.h"
#include "ui/browse/TFileListBox.h"
#include "ui/preview/PreviewCommand.h"
#include "ui/preview/PreviewModel.h"
#include "ui/preview/TPreviewForm.h"
#include "ui/preview/TShiftForm.h"
#include "ui/run/ProgressTracker.h"
#include "ui/run/TProgressForm.h"
#include "ui/widgets/TStatusLine.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr time_t kOwn = 1'700'000'000;  // 2023-11-14 23:13:20 in Berlin
// Nine digits that differ, so a time cut to microseconds or milliseconds on its way out or back no
// longer compares equal.
constexpr long kOwnNs = 123'456'789;

}  // namespace

class FileMenuTest : public QObject, public MainWindowFixture {
    Q_OBJECT

private:
    RecordingNotifier notifier;
    // Declared before slow, which holds a reference to it: members are built in this order and
    // destroyed in reverse.
    PosixPlatform posix{nullptr, BuiltMediaModule()};
    // Not slow: its reads can be held, as on a share that takes its time.
    SlowPlatform slow{posix, std::chrono::milliseconds(0)};

    void MakeFile(const std::string& name)
    {
        const int fd = ::open(PathOf(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        // The first entry is the access time, the second the modification time. Just the second
        // has a fraction, because it is the one the tests compare.
        const timespec times[2] = {{kOwn, 0}, {kOwn, kOwnNs}};
        QCOMPARE(::utimensat(AT_FDCWD, PathOf(name).c_str(), times, 0), 0);
    }

    // Opens the menu from the keyboard on every file and picks an entry by
    // its mnemonic.
    void PickFromMenu(Qt::Key mnemonic)
    {
        MainForm->FileListBox1->setFocus();
        QTest::keyClick(MainForm->FileListBox1, Qt::Key_A, Qt::ControlModifier);
        // Set up before the key is pressed: the menu runs while keyClick is still on the stack, so
        // the pick has to come from the event loop. The mnemonic is captured by value, so the
        // lambda needs nothing of this call's frame. Tests that look for the preview straight
        // after this method rely on the menu having closed by then.
        QTimer::singleShot(0, [mnemonic] {
            QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr);
            QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QCOMPARE(menu->objectName(), QStringLiteral("FileMenu"));
            QTest::keyClick(menu, mnemonic);
        });
        QTest::keyClick(MainForm->FileListBox1, Qt::Key_F10, Qt::ShiftModifier);
    }

    // Looked up afresh at each call, because the form comes and goes with the preview. After
    // closing it may be gone or merely hidden for a while, so the tests accept null as well as not
    // visible.
    TPreviewForm* Preview() const { return MainForm->findChild<TPreviewForm*>(); }

private slots:
    void init()
    {
        // The notifier is a member and outlives each test, so what an earlier test or row recorded
        // must go first.
        notifier.events.clear();
        MakeFolder();
        // One name with a local time, one with a time in UTC and milliseconds, and one with a
        // counter that is no date. They must be on disk before the windows open and list the
        // folder; files made later need ReadAgain.
        for (const char* name : {"IMG_20240203_123456.jpg", "PXL_20240203_123456789.jpg", "DSC_0001.JPG"}) {
            MakeFile(name);
        }
        OpenWindows(notifier, slow, posix);
    }

    void cleanup()
    {
        // A test that failed or ended while reads were held leaves them held. They are let go
        // before the windows close, so no read stays blocked into the next test.
        slow.Release();
        CloseWindows();
    }

    void theMenuHasEveryEntryWithItsMnemonic()
    {
        MainForm->FileListBox1->setFocus();
        QStringList texts;
        // The lambda fills texts by reference, and the comparison follows the key press without
        // waiting. That works because keyClick returns once the menu has been closed, which the
        // lambda does itself.
        QTimer::singleShot(0, [&texts] {
            QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            for (QAction* action : menu->actions()) {
                // The texts are compared raw: the ampersand marks the mnemonic that PickFromMenu
                // presses, and what follows the tab is shown as the shortcut.
                texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
            }
            menu->close();
        });
        QTest::keyClick(MainForm->FileListBox1, Qt::Key_F10, Qt::ShiftModifier);
        QCOMPARE(texts, (QStringList{"日付の変更(&C)…", "日時をずらす(&S)…", "撮影日時に合わせる(&E)",
                                     "ファイル名の日時に合わせる(&N)", "-", "元に戻す(&U)\tCtrl+Z"}));
    }

    // Opened by a key, the menu has its first entry current, which a screen
    // reader reads at once; the arrows stop on unavailable entries too (read
    // as such); 元に戻す is available only with a change to take back.
    void aMenuOpenedByAKeyStartsOnItsFirstEntry_data()
    {
        QTest::addColumn<bool>("menuKey");
        QTest::addColumn<bool>("changedBefore");
        QTest::newRow("Shift+F10, nothing to take back") << false << false;
        QTest::newRow("the Menu key, nothing to take back") << true << false;
        QTest::newRow("Shift+F10, after a change") << false << true;
    }

    void aMenuOpenedByAKeyStartsOnItsFirstEntry()
    {
        QFETCH(bool, menuKey);
        QFETCH(bool, changedBefore);
        if (changedBefore) {
            // The spy is in place before the change starts, so a run that ends quickly is still
            // counted. Waiting for the signal matters: until the run has ended there may be
            // nothing to take back yet.
            QSignalSpy finished(MainForm, &TMainForm::RunFinished);
            PickFromMenu(Qt::Key_N);
            QTRY_VERIFY(Preview() != nullptr && Preview()->Complete());
            QTest::keyClick(Preview(), Qt::Key_Return);
            QTRY_COMPARE(finished.count(), 1);
        }
        TFileListBox* list = MainForm->FileListBox1;
        // After a change the preview was the active window; the key has to find the main window
        // active and the list focused again.
        QVERIFY(MakeActive(MainForm));
        list->setFocus();
        QStringList current;
        bool undoEnabled = false;
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QTRY_VERIFY(menu->activeAction() != nullptr);
            current << menu->activeAction()->objectName();
            // Up from the first entry wraps round to the last, 元に戻す, and lands there even when it
            // is disabled. One key press thus checks both ends of the menu and that unavailable
            // entries can be reached.
            QTest::keyClick(menu, Qt::Key_Up);
            current << (menu->activeAction() != nullptr ? menu->activeAction()->objectName() : QString());
            undoEnabled = menu->activeAction() != nullptr && menu->activeAction()->isEnabled();
            menu->close();
        });
        if (menuKey) {
            // The Menu key reaches a widget as a context menu event with the keyboard as its
            // reason. sendEvent delivers it at once, so the event can live on the stack.
            QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), list->mapToGlobal(QPoint(0, 0)));
            QApplication::sendEvent(list, &key);
        } else {
            QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
        }
        // The entries reached are the same in all rows; what depends on an earlier change is
        // whether the last one is enabled.
        QCOMPARE(current, (QStringList{"ChangeAction", "UndoAction"}));
        QCOMPARE(undoEnabled, changedBefore);
    }

    void theDatesInTheNamesAfterAPreview()
    {
        PickFromMenu(Qt::Key_N);
        QTRY_VERIFY(Preview() != nullptr && Preview()->Complete());
        TPreviewForm* preview = Preview();
        QCOMPARE(preview->windowTitle(), QStringLiteral("日付の確認"));
        QCOMPARE(preview->Model->rowCount(), 3);
        QTest::mouseClick(preview->OkBitBtn, Qt::LeftButton);
        // Both names say 12:34:56 on 2024-02-03. Read as Berlin time that is 11:34:56 UTC,
        // 1706960096; read as UTC it is 3600 seconds later, 1706963696. The change runs on after
        // the click, hence the waiting comparisons.
        QTRY_COMPARE(MTimeOf(PathOf("IMG_20240203_123456.jpg")).tv_sec, time_t(1'706'960'096));     // Berlin, local
        QTRY_COMPARE(MTimeOf(PathOf("PXL_20240203_123456789.jpg")).tv_sec, time_t(1'706'963'696));  // UTC
        // The last three digits of the name, 789, are milliseconds: 789 × 1,000,000 ns. They
        // replace the old fraction 123456789 and are not added to it.
        QCOMPARE(MTimeOf(PathOf("PXL_20240203_123456789.jpg")).tv_nsec, 789'000'000L);
        // A counter is no date: untouched to the nanosecond.
        QCOMPARE(MTimeOf(PathOf("DSC_0001.JPG")).tv_sec, kOwn);
        QCOMPARE(MTimeOf(PathOf("DSC_0001.JPG")).tv_nsec, kOwnNs);
        // The times can be right before the run has ended, and the undo has to start from a
        // finished change.
        QTRY_VERIFY(!MainForm->IsRunning());

        // Two files and not three: the one with the counter was listed in the preview but never
        // changed, so it is not part of what is taken back.
        MainForm->UndoLastChange();
        QTRY_COMPARE(MainForm->StatusLine->Text(), QStringLiteral("2 個のファイルを元に戻しました。"));
        for (const char* name : {"IMG_20240203_123456.jpg", "PXL_20240203_123456789.jpg"}) {
            QCOMPARE(MTimeOf(PathOf(name)).tv_sec, kOwn);
            QCOMPARE(MTimeOf(PathOf(name)).tv_nsec, kOwnNs);
        }
        QVERIFY(notifier.events.empty());
    }

    void aShiftMovesEveryFileByExactlyThatMuch_data()
    {
        QTest::addColumn<bool>("back");
        QTest::addColumn<QStringList>("fields");  // 日, 時, 分, 秒
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<qint64>("own");
        // One day and two hours are 26 hours, 93600 seconds: 1700000000 becomes 1700093600. The
        // empty fields count as zero.
        QTest::newRow("+1 day 2 hours") << false << QStringList{"1", "2", "", ""} << qint64(26 * 3600) << qint64(kOwn);
        QTest::newRow("-9 hours") << true << QStringList{"", "9", "", ""} << qint64(-9 * 3600) << qint64(kOwn);
        // 2024-03-31 01:30 in Berlin, just before the clocks skip an hour:
        // the wall clock moves by two, the file by exactly one.
        QTest::newRow("+1 hour into summer time")
            << false << QStringList{"", "1", "", ""} << qint64(3600) << qint64(1'711'845'000);
    }

    void aShiftMovesEveryFileByExactlyThatMuch()
    {
        QFETCH(bool, back);
        QFETCH(QStringList, fields);
        QFETCH(qint64, seconds);
        QFETCH(qint64, own);
        // The files were made with kOwn before the windows opened; each row now gives them its own
        // start, without asking the list to read again. The result own + seconds therefore needs
        // the shift to begin from the time on disk, which the summer time row shows.
        for (const char* name : {"IMG_20240203_123456.jpg", "PXL_20240203_123456789.jpg", "DSC_0001.JPG"}) {
            const timespec times[2] = {{kOwn, 0}, {static_cast<time_t>(own), kOwnNs}};
            QCOMPARE(::utimensat(AT_FDCWD, PathOf(name).c_str(), times, 0), 0);
        }
        // Must exist before the menu entry is picked: the shift dialog is modal, and the test's
        // own lines do not go on until it closes. The first function fills in the dialog, the
        // second tells it from other modal windows.
        ModalDriver shift(
            [&](QWidget* modal) {
                auto* form = qobject_cast<TShiftForm*>(modal);
                QVERIFY(form != nullptr);
                if (back) {
                    form->findChild<QRadioButton*>(QStringLiteral("BackwardRadio"))->click();
                }
                const char* names[] = {"EditDays", "EditHours", "EditMinutes", "EditSeconds"};
                // Sets all four fields, the empty ones too, so nothing the dialog may have put
                // there beforehand adds to the shift.
                for (int i = 0; i < 4; ++i) {
                    form->findChild<QLineEdit*>(QLatin1String(names[i]))->setText(fields[i]);
                }
                QTest::keyClick(form, Qt::Key_Return);
            },
            [](QWidget* modal) { return qobject_cast<TShiftForm*>(modal) != nullptr; });
        PickFromMenu(Qt::Key_S);
        QTRY_VERIFY(shift.Reached());
        QTRY_VERIFY(Preview() != nullptr && Preview()->Complete());
        QTest::keyClick(Preview(), Qt::Key_Return);
        for (const char* name : {"IMG_20240203_123456.jpg", "PXL_20240203_123456789.jpg", "DSC_0001.JPG"}) {
            // Nine hours back, for example, is 1700000000 - 32400 = 1699967600. The counter's file
            // moves as well: a shift needs no date in the name.
            QTRY_COMPARE(MTimeOf(PathOf(name)).tv_sec, time_t(own + seconds));
            QCOMPARE(MTimeOf(PathOf(name)).tv_nsec, kOwnNs);  // the fraction stays
        }
    }

    void aPhotoGetsTheInstantItWasTaken()
    {
        // A photo made by ffmpeg, dated by exiftool: 12:34:56.12 at +09:00.
        const std::string photo = PathOf("trip.jpg");
        // The second command runs after the first has succeeded, so a failure of either gives a
        // nonzero result and the test is skipped, not failed.
        const std::string make = "ffmpeg -loglevel error -f lavfi -i color=c=red:s=16x16 -frames:v 1 -y '" + photo +
                                 "' && exiftool -q -overwrite_original -DateTimeOriginal='2024:05:06 12:34:56' "
                                 "-SubSecTimeOriginal=12 -OffsetTimeOriginal=+09:00 '" +
                                 photo + "'";
        if (std::system(make.c_str()) != 0) {
            QSKIP("ffmpeg and exiftool make the test photo: not installed here");
        }
        // The photo was made after the window had listed the folder, so it has to be read again
        // before Ctrl+A can select it.
        ReadAgain();
        PickFromMenu(Qt::Key_E);
        QTRY_VERIFY(Preview() != nullptr && Preview()->Complete());
        QTest::keyClick(Preview(), Qt::Key_Return);
        // 12:34:56 at +09:00 is 03:34:56 UTC, 1714966496, whatever zone the test runs in.
        QTRY_COMPARE(MTimeOf(photo).tv_sec, time_t(1'714'966'496));
        // The recorded digits "12" are a decimal fraction, 0.12 s, and not 12 ms or 12 ns.
        QCOMPARE(MTimeOf(photo).tv_nsec, 120'000'000L);
        // The names: the date in them where the file records none.
        QCOMPARE(MTimeOf(PathOf("PXL_20240203_123456789.jpg")).tv_sec, time_t(1'706'963'696));
        QCOMPARE(MTimeOf(PathOf("DSC_0001.JPG")).tv_nsec, kOwnNs);
    }

    // Many files: the rows are made where they are read and go into the
    // table a bounded batch at a time, in list order, every one of them.
    void aLargePreviewFillsInBoundedBatches()
    {
        constexpr int kFiles = 5000;
        for (int i = 0; i < kFiles; ++i) {
            char name[40];
            // Minutes and seconds come from i and start over after 3600 files: 0 and 3600 both
            // give 120000. The four digits at the end keep the names apart and in order.
            std::snprintf(name, sizeof name, "IMG_20240203_12%02d%02d_%04d.jpg", i / 60 % 60, i % 60, i);
            MakeFile(name);
        }
        ReadAgain();
        PickFromMenu(Qt::Key_N);
        QVERIFY(Preview() != nullptr);
        PreviewModel* model = Preview()->Model;
        int largest = 0;
        // Batches may already be in the table before the signal is connected, so the count starts
        // from the rows there now. From then on each batch has to begin exactly where the last one
        // ended, which rules out gaps, repeats and insertions further up.
        int inserted = model->rowCount();
        connect(model, &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex&, int first, int last) {
            QCOMPARE(first, inserted);  // after those already there
            largest = std::max(largest, last - first + 1);
            inserted = last + 1;
        });
        QTRY_VERIFY(Preview()->Complete());
        QCOMPARE(model->rowCount(), kFiles + 3);
        QCOMPARE(inserted, kFiles + 3);
        QVERIFY2(largest <= int(PreviewCommand::kMostRowsAtOnce), qPrintable(QString::number(largest)));
        // In the order listed, each with its date.
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("DSC_0001.JPG"));
        QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("IMG_20240203_120000_0000.jpg"));
        QCOMPARE(model->index(1, 2).data().toString(), QStringLiteral("2024/02/03 12:00:00"));
        // The rows are the 5000 new files and the three from init, 5003 in all. One of them,
        // DSC_0001.JPG, has no date to take, which leaves 5002 changes.
        QCOMPARE(model->ChangeCount(), std::size_t(kFiles + 2));
        QTest::keyClick(Preview(), Qt::Key_Escape);
        QTRY_VERIFY(Preview() == nullptr || !Preview()->isVisible());
    }

    // Ctrl+Q and Ctrl+W end the program from each dialog, as from the main
    // window: the dialog is cancelled, nothing changes, and nothing is asked
    // (no change is running).
    void theCloseKeysEndTheProgramFromEveryDialog_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("key");
        // The part after the comma is no window title: it tells whether the key is pressed while
        // the preview's reads are held or once it is complete. The other two names are compared
        // with the dialog's title as they stand.
        for (const char* dialog : {"日付の設定", "日時をずらす", "日付の確認, reading", "日付の確認, read"}) {
            QTest::addRow("Ctrl+Q in %s", dialog) << QString::fromUtf8(dialog) << int(Qt::Key_Q);
            QTest::addRow("Ctrl+W in %s", dialog) << QString::fromUtf8(dialog) << int(Qt::Key_W);
        }
    }

    void theCloseKeysEndTheProgramFromEveryDialog()
    {
        QFETCH(QString, dialog);
        QFETCH(int, key);
        // A real key goes to the widget with the focus, which could swallow it. It is therefore
        // sent there if that widget belongs to this window, and to the window itself otherwise.
        const auto press = [key](QWidget* window) {
            QVERIFY(MakeActive(window));
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus != nullptr && focus->window() == window ? focus : window, Qt::Key(key),
                            Qt::ControlModifier);
        };
        QPointer<QWidget> shown;
        if (dialog.startsWith(QStringLiteral("日付の確認"))) {
            const bool reading = dialog.endsWith(QStringLiteral("reading"));
            if (reading) {
                // Held before the entry is picked, or the reading could be over before the key is
                // pressed.
                slow.Hold();
            }
            // The counters belong to the fixture and go on across rows, so the test compares them
            // with their values from before the pick.
            const int opened = slow.readOpens;
            const int ended = slow.readOpensEnded;
            PickFromMenu(Qt::Key_N);
            QVERIFY(Preview() != nullptr);
            shown = Preview();
            if (reading) {
                // Waits until a read has really begun; a preview that is merely visible may not
                // have started one.
                QTRY_VERIFY(slow.readOpens > opened);
            } else {
                QTRY_VERIFY(Preview()->Complete());
            }
            press(shown);
            // Guards the row itself: with reads held none may have ended, and otherwise at least
            // one must have. Without this, both rows could test the same moment unnoticed.
            QCOMPARE(slow.readOpensEnded > ended, !reading);  // pressed while reading, or after
        } else {
            // The two setting dialogs are modal, so the key is pressed from within the driver. The
            // QPointer turns null if the dialog is deleted, which the check further down accepts
            // as closed.
            ModalDriver driver(
                [&](QWidget* modal) {
                    shown = modal;
                    press(modal);
                },
                [&dialog](QWidget* modal) { return modal->windowTitle() == dialog; });
            PickFromMenu(dialog == QStringLiteral("日付の設定") ? Qt::Key_C : Qt::Key_S);
            QTRY_VERIFY(driver.Reached());
        }
        QTRY_VERIFY(!MainForm->isVisible());
        QVERIFY(shown.isNull() || !shown->isVisible());
        QVERIFY(Preview() == nullptr || !Preview()->isVisible());
        QVERIFY(notifier.events.empty());
        // Let go after the windows have been checked: the program had to close with the read still
        // blocked.
        slow.Release();
        QVERIFY(!MainForm->IsRunning());
        QCOMPARE(MTimeOf(PathOf("IMG_20240203_123456.jpg")).tv_sec, kOwn);
        // Undo finds nothing, so no change was recorded either, not just none seen in the one file
        // compared above.
        MainForm->UndoLastChange();
        QCOMPARE(MainForm->StatusLine->Text(), QStringLiteral("元に戻す変更はありません。"));
    }

    void cancellingThePreviewChangesNothing()
    {
        PickFromMenu(Qt::Key_N);
        // Waits for the form to show, not for it to be complete: Esc has to cancel at either
        // stage.
        QTRY_VERIFY(Preview() != nullptr && Preview()->isVisible());
        QTest::keyClick(Preview(), Qt::Key_Escape);
        QTRY_VERIFY(Preview() == nullptr || !Preview()->isVisible());
        QVERIFY(!MainForm->IsRunning());
        QCOMPARE(MTimeOf(PathOf("IMG_20240203_123456.jpg")).tv_sec, kOwn);
        MainForm->UndoLastChange();
        QCOMPARE(MainForm->StatusLine->Text(), QStringLiteral("元に戻す変更はありません。"));
    }

    void aPreviewReadsWithoutTheProgressWindowAndEscStopsItAtOnce()
    {
        // Stays held to the end of the test, so everything below happens with the first read
        // blocked; cleanup lets it go.
        slow.Hold();
        const int opened = slow.readOpens;
        PickFromMenu(Qt::Key_N);
        QTRY_VERIFY(slow.readOpens > opened);
        QVERIFY(Preview() != nullptr && Preview()->isVisible());
        // Longer than a change waits before its progress window shows: the
        // preview tells how its own reading goes.
        QTest::qWait(ProgressTracker::kDelayMs + 2 * ProgressTracker::kRefreshMs);
        QVERIFY(!MainForm->ProgressForm->isVisible());
        QTest::keyClick(Preview(), Qt::Key_Escape);
        QTRY_VERIFY(Preview() == nullptr || !Preview()->isVisible());
        // The read still held is given up on: nothing waits for it.
        QVERIFY(!MainForm->IsRunning());
        MainForm->UndoLastChange();
        QCOMPARE(MainForm->StatusLine->Text(), QStringLiteral("元に戻す変更はありません。"));
        // Hidden is not enough here: the old form must be gone, or Preview() could find it in
        // place of the next one.
        QTRY_VERIFY(Preview() == nullptr);
        // Nor does the next preview.
        MainForm->activateWindow();
        QTRY_VERIFY(QApplication::activeWindow() == MainForm);
        // The reads are still held, so this preview can show only if opening it does not wait for
        // the one given up.
        PickFromMenu(Qt::Key_N);
        QTRY_VERIFY(Preview() != nullptr && Preview()->isVisible());
        QVERIFY(!MainForm->ProgressForm->isVisible());
        QTest::keyClick(Preview(), Qt::Key_Escape);
        QTRY_VERIFY(Preview() == nullptr || !Preview()->isVisible());
        // Only Ctrl+Z's own beep: a reading given up on tells of no failure.
        QVERIFY(notifier.events == std::vector<std::string>{"beep"});
    }
};

// The tests press keys on real widgets, so a QApplication and its event loop are needed.
QTEST_MAIN(FileMenuTest)
#include "FileMenuTest.moc"

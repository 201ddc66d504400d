#include "platform/PosixPlatform.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/SlowPlatform.h"
#include "tests/ui/ActiveWindow.h"
#include "tests/ui/FocusChain.h"
#include "tests/ui/MainWindowFixture.h"
#include "tests/ui/ModalDriver.h"
#include "tests/ui/PaintedText.h"
#include "ui/DateSet.h"
#include "ui/Main.h"
#include "ui/browse/BrowserItems.h"
#include "ui/browse/BrowsingSession.h"
#include "ui/browse/FileListModel.h"
#include "ui/browse/FileRowDelegate.h"
#include "ui/browse/FolderTreeModel.h"
#include "ui/browse/IndentDelegate.h"
#include "ui/browse/TDirectoryListBox.h"
#include "ui/browse/TDriveComboBox.h"
#include "ui/browse/TFileListBox.h"
#include "ui/widgets/FrameCentring.h"
#include "ui/widgets/QtJapanese.h"
#include "ui/widgets/TStatusLine.h"

#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolTip>
#include <QtTest>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// The fourth byte, 0x74, is a plain ASCII "t", which is why the shown form below has three
// replacement marks followed by a "t" and not four marks. The raw form is for system calls, the
// shown form for finding the row in the list.
const std::string kShiftJisName = "\x93\xfa\x95\x74.dat";  // "日付.dat" in Shift-JIS
// The same name as the list shows it, its undecodable bytes marked.
const std::string kShiftJisShown = QStringLiteral("\uFFFD\uFFFD\uFFFDt.dat").toStdString();
// 2001/02/03 04:05:06 in Berlin (winter time, UTC+1), as the list shows it.
constexpr time_t kKnownTime = 981169506;
// The known time has an even second. The dialog tests show odd seconds going down to even ones, so
// an even value comes through unchanged.
const QString kKnownTimeText = QStringLiteral("2001/02/03 04:05:06");

// Creates the file or empties an existing one, then writes four bytes. A failing QVERIFY2 or
// QCOMPARE records the failure but returns from this helper only, so the calling test or init()
// carries on with its next statement.
void MakeFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY2(fd >= 0, path.c_str());
    QCOMPARE(::write(fd, "data", 4), 4);
    ::close(fd);
}

void SetMTime(const std::string& path, time_t when)
{
    // The first entry is the access time, the second the modification time; both get the same
    // value with zero nanoseconds. With the flags at 0 a symbolic link is followed, so setting
    // link.txt would set alpha.txt.
    const timespec times[2] = {{when, 0}, {when, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The rows of the file list as it shows them.
std::vector<std::string> Listed(const TFileListBox* list)
{
    // Takes the display text, not the raw name: a name with a line break or undecodable bytes
    // comes back with its marks. The position in the result is the row number, which several tests
    // rely on to turn a found name into a model index.
    std::vector<std::string> names;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        names.push_back(list->model()->index(row, 0).data().toString().toStdString());
    }
    return names;
}

}  // namespace

class MainFormTest : public QObject, public MainWindowFixture {
    Q_OBJECT

private:
    // Messages are kept as text in the order they came, and a warning sound is kept as "beep".
    // Many tests end by checking that this list is empty, which shows that nothing was reported to
    // the user.
    RecordingNotifier notifier;
    // Has to be declared before the slow platform, which is constructed from it: members are
    // initialised in the order of their declaration.
    PosixPlatform posix;
    // The real files, with a hold a test can put on opens for writing.
    SlowPlatform platform{posix, std::chrono::milliseconds(0)};

    // Replaces the mask and presses Enter, since a changed text alone filters nothing. Coming back
    // only after the read has ended lets callers compare the list at once. Entering the mask
    // already in force starts no read, and the wait then simply returns.
    void TypeMask(const QString& mask)
    {
        MainForm->Edit1->selectAll();
        MainForm->Edit1->setFocus();
        MainForm->Edit1->clear();
        MainForm->Edit1->insert(mask);
        QTest::keyClick(MainForm->Edit1, Qt::Key_Return);
        WaitUntilRead();
    }

    // Goes through the folder tree, and the file list follows it. The folder asked for may turn
    // out to be unreadable or gone; the lists then show another one, so a caller that expects this
    // has to check where they ended up.
    void Open(const std::string& directory) const
    {
        MainForm->DirectoryListBox1->SetDirectory(directory);
        WaitUntilRead();
    }

    // The subfolder of the current folder shown with this name, if any.
    QModelIndex Subfolder(const QString& name) const
    {
        // Looks only at the direct children of the current folder. A missing name gives an invalid
        // index, which the hidden-folder checks use as their "not shown" answer. Like any
        // QModelIndex, the result is for immediate use and does not survive a change of the model.
        const QAbstractItemModel* model = MainForm->DirectoryListBox1->model();
        const QModelIndex current = MainForm->DirectoryListBox1->Model()->CurrentFolder();
        for (int row = 0; row < model->rowCount(current); ++row) {
            if (model->index(row, 0, current).data().toString() == name) {
                return model->index(row, 0, current);
            }
        }
        return {};
    }

    // Selects by clicking as a user would. Ctrl makes each click toggle its row and leave the
    // others alone, so the rows add up, but naming a file twice would deselect it again. Names are
    // compared with the displayed text, a name not listed is passed over silently, and nothing is
    // scrolled, so the rows have to be in view.
    void Select(std::initializer_list<const char*> names)
    {
        TFileListBox* list = MainForm->FileListBox1;
        list->clearSelection();
        const std::vector<std::string> listed = Listed(list);
        for (const char* name : names) {
            for (int row = 0; row < static_cast<int>(listed.size()); ++row) {
                if (listed[static_cast<std::size_t>(row)] == name) {
                    const QRect rect = list->visualRect(list->model()->index(row, 0));
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rect.center());
                }
            }
        }
    }

private slots:
    // Runs before every data row too, so no test sees files or times left by another. The files
    // have to exist before the windows open, because the first listing is read then. Of the 13
    // entries made here the list shows 7: alpha.txt, Beta.doc, gamma.TXT, link.txt, readme and the
    // two odd names. Several tests compare with that 7, so an extra visible file here means
    // changing them.
    void init()
    {
        notifier.events.clear();
        MakeFolder();
        for (const char* name : {"alpha.txt", "Beta.doc", "gamma.TXT", "readme", ".hidden.txt"}) {
            MakeFile(PathOf(name));
        }
        MakeFile(PathOf(kShiftJisName));
        // A line break is legal in a POSIX file name but would split a row in two, so the list has
        // to show it as a mark.
        MakeFile(PathOf("zz\nnewline"));
        QCOMPARE(::mkdir(PathOf("sub").c_str(), 0755), 0);
        QCOMPARE(::mkdir(PathOf(".secret").c_str(), 0755), 0);
        MakeFile(PathOf("sub/inner.txt"));
        // The FIFO and the dangling link below end in .txt on purpose: they match the mask
        // "*.txt", so only a check of what the entry is can keep them out of the list.
        QCOMPARE(::mkfifo(PathOf("pipe.txt").c_str(), 0644), 0);
        // The targets of these links are relative, so they are resolved from the test folder
        // whatever the working folder is.
        QCOMPARE(::symlink("alpha.txt", PathOf("link.txt").c_str()), 0);
        QCOMPARE(::symlink("missing", PathOf("dangling.txt").c_str()), 0);
        QCOMPARE(::symlink("sub", PathOf("sublink").c_str()), 0);
        // Comes last, when the folder is complete. The windows get the platform with the hold as
        // well as the plain one beneath it.
        OpenWindows(notifier, platform, posix);
    }

    void cleanup()
    {
        // A test that fails half-way may leave a run waiting at the hold. Without the release that
        // run could never end, and the next line would wait until it timed out.
        platform.Release();
        // The event loop has to turn for the run to report its end, which QTRY_VERIFY sees to. The
        // windows are closed only after that.
        QTRY_VERIFY(!MainForm->IsRunning());
        // QTemporaryDir removes files by decoded names: this one only by its bytes.
        ::unlink(PathOf(kShiftJisName).c_str());
        CloseWindows();
    }

    // The baseline for the other tests: the mask "*.*" is in force and nothing is selected when
    // the window opens.
    void startsInTheCurrentDirectoryWithEveryPlainFile()
    {
        QCOMPARE(MainForm->windowTitle(), QStringLiteral("日付の変更"));
        QCOMPARE(MainForm->FileListBox1->Directory(), dir);
        QCOMPARE(MainForm->Edit1->text(), QStringLiteral("*.*"));
        QCOMPARE(MainForm->SelectedCount(), 0);
        // Known by its path from then on: no working folder keeps its volume busy.
        char workingFolder[PATH_MAX];
        // Opening the windows has moved the process to the root folder, so the tests have to use
        // full paths from here on.
        QCOMPARE(QByteArray(::getcwd(workingFolder, sizeof workingFolder)), QByteArray("/"));
        // Sorted without regard to case; no hidden files, directories, FIFOs
        // or dangling links; the name without a dot and the link to a file
        // are in. Shown on one line, undecodable bytes marked.
        const std::vector<std::string> expected = {"alpha.txt",   "Beta.doc",
                                                   "gamma.TXT",   "link.txt",
                                                   "readme",      QStringLiteral("zz\uFFFDnewline").toStdString(),
                                                   kShiftJisShown};
        QCOMPARE(Listed(MainForm->FileListBox1), expected);
        // The names themselves stay raw: the tool tip has them exactly.
        QTextDocument tip;
        // The tool tip is HTML, so it goes through a text document to get back the text a user
        // would read. Row 6 is the last of the seven, the undecodable name. Its first line alone
        // is compared, as the date may follow on a second one. The three bytes that cannot be
        // decoded appear as escapes, and 0x74 appears as "t".
        tip.setHtml(MainForm->FileListBox1->model()->index(6, 0).data(Qt::ToolTipRole).toString());
        QCOMPARE(tip.toPlainText().section(QLatin1Char('\n'), 0, 0), QStringLiteral("\\x93\\xFA\\x95t.dat"));
    }

    // Qt's own texts, such as a text field's menu, speak Japanese like the rest.
    void textFieldMenusReadJapanese()
    {
        QVERIFY2(InstallQtJapanese(), "Qt's Japanese translations (qt6-translations-l10n) are not installed");
        for (QLineEdit* field : {MainForm->Edit1, DateSetForm->EditY}) {
            // The menu belongs to the caller, so the smart pointer deletes it at the end of each
            // round.
            const std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
            QStringList texts;
            for (const QAction* action : menu->actions()) {
                if (!action->isSeparator()) {
                    // Qt puts the shortcut after a tab in the action's text, as in "コピー(&C)"
                    // followed by a tab and "Ctrl+C". Keeping the part before the tab makes the
                    // comparison independent of the platform's shortcuts.
                    texts << action->text().section('\t', 0, 0);
                }
            }
            QCOMPARE(texts, (QStringList{"元に戻す(&U)", "やり直す(&R)", "切り取り(&T)", "コピー(&C)", "貼り付け(&P)",
                                         "削除", "すべてを選択"}));
        }
    }

    void controlsCarryTheirNamesAndTabOrder()
    {
        QWidget* order[] = {MainForm->DriveComboBox1, MainForm->DirectoryListBox1, MainForm->Edit1,
                            MainForm->FileListBox1,   MainForm->ChangeBitBtn,      MainForm->BitBtn1};
        // Compares neighbours, so six controls give five checks. The bound is written as i + 1 so
        // that order[i + 1] stays inside the array.
        for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
            QCOMPARE(NextTabStop(order[i]), order[i + 1]);
        }
        for (const char* name : {"Panel1", "Label2", "Panel2", "DriveComboBox1", "DirectoryListBox1", "Label1", "Edit1",
                                 "Panel3", "FileListBox1", "Panel4", "ChangeBitBtn", "BitBtn1"}) {
            // Finds the widgets by object name, not by member, so the names themselves become part
            // of what has to be kept.
            QVERIFY2(MainForm->findChild<QWidget*>(QString::fromLatin1(name)) != nullptr, name);
        }
        QCOMPARE(MainForm->ChangeBitBtn->text(), QStringLiteral("変更"));
        QCOMPARE(MainForm->ChangeBitBtn->toolTip(),
                 QStringLiteral("選んだファイルの更新日時を変更します（ファイル一覧で Enter を押しても同じです）。\n"
                                "Ctrl+Z で直前の変更を取り消します。"));
        QCOMPARE(MainForm->BitBtn1->text(), QStringLiteral("閉じる"));
    }

    // The rules for masks, one per row: patterns are separated by semicolons, blanks around them
    // do not count, case does not matter, and an empty mask matches nothing at all. A closing ".*"
    // also matches a name without a dot, so "read*.*" finds "readme", and "?" stands for one
    // character, so "?eta.doc" finds "Beta.doc".
    void masksFilterOnEnter_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QStringList>("expected");
        // Neither pipe.txt nor dangling.txt nor .hidden.txt is expected, although all three names
        // end in .txt.
        QTest::newRow("two patterns") << "*.txt;*.doc" << QStringList{"alpha.txt", "Beta.doc", "gamma.TXT", "link.txt"};
        QTest::newRow("blanks and case") << " *.DOC ; readme " << QStringList{"Beta.doc", "readme"};
        QTest::newRow("empty lists nothing") << "" << QStringList{};
        QTest::newRow("extension optional") << "read*.*" << QStringList{"readme"};
        QTest::newRow("question mark") << "?eta.doc" << QStringList{"Beta.doc"};
    }

    void masksFilterOnEnter()
    {
        QFETCH(QString, mask);
        QFETCH(QStringList, expected);
        // Sets the text without Enter, so the list still has to have all seven rows. TypeMask()
        // then enters the same text again and confirms it.
        MainForm->Edit1->setText(mask);
        QCOMPARE(Listed(MainForm->FileListBox1).size(), std::size_t(7));  // no effect before Enter
        TypeMask(mask);
        std::vector<std::string> names;
        for (const QString& name : expected) {
            names.push_back(name.toStdString());
        }
        QCOMPARE(Listed(MainForm->FileListBox1), names);
    }

    void sameMaskDoesNotReadAgainAndDirectoryChangesKeepIt()
    {
        TypeMask(QStringLiteral("*.txt"));
        // The new file matches the mask, so its absence from the next comparison proves that
        // entering the same mask did not read the folder again.
        MakeFile(PathOf("later.txt"));
        TypeMask(QStringLiteral("*.txt"));
        QCOMPARE(Listed(MainForm->FileListBox1), (std::vector<std::string>{"alpha.txt", "gamma.TXT", "link.txt"}));

        Open(PathOf("sub"));
        QCOMPARE(MainForm->Edit1->text(), QStringLiteral("*.txt"));
        QCOMPARE(Listed(MainForm->FileListBox1), std::vector<std::string>{"inner.txt"});

        // F5 reads the folder again.
        MakeFile(PathOf("sub/new.txt"));
        // Qt lets a window's shortcuts work only while the window is active, so it is activated
        // before the key is sent.
        QVERIFY(MakeActive(MainForm));
        QTest::keyClick(MainForm->FileListBox1, Qt::Key_F5);
        WaitUntilRead();
        QCOMPARE(Listed(MainForm->FileListBox1), (std::vector<std::string>{"inner.txt", "new.txt"}));
    }

    // The window is asked for less than its minimum in both directions, and only the width is
    // corrected: 300 becomes the designed width, while 150 stays as the height.
    void keepsItsMinimumWidthButNotHeight()
    {
        MainForm->resize(300, 150);
        QCOMPARE(MainForm->width(), TMainForm::kClientWidth);
        QCOMPARE(MainForm->height(), 150);
        // Where nothing holds the minimum (no window manager), the window
        // comes back to the designed width by itself.
        MainForm->setMinimumWidth(0);
        MainForm->resize(300, 150);
        // The correction comes after the resize and not within it, hence the retrying comparison.
        QTRY_COMPARE(MainForm->width(), TMainForm::kClientWidth);
        QCOMPARE(MainForm->FileListBox1->parentWidget()->width(), TMainForm::kClientWidth - 209);
        MainForm->resize(800, 600);
        // The file panel takes what the fixed parts leave: 209 pixels on the left, 33 above and 49
        // below. At 800 x 600 that gives 591 x 518 pixels at (209, 33). The button sits 8 pixels
        // below the top of the bottom strip, at y = 600 - 49 + 8 = 559.
        QCOMPARE(MainForm->FileListBox1->parentWidget()->geometry(), QRect(209, 33, 800 - 209, 600 - 33 - 49));
        QCOMPARE(MainForm->ChangeBitBtn->mapTo(MainForm, QPoint(0, 0)), QPoint(224, 600 - 49 + 8));
    }

    // The control with the keyboard shows it from the start: the drive list
    // draws its focus frame before any key has been pressed.
    void theFocusIsVisibleFromTheStart()
    {
        QApplication::setActiveWindow(MainForm);
        // The reason passed here is not Tab or a shortcut. Those would switch on Qt's keyboard
        // focus display for the whole window, and the frame would then prove nothing about the
        // state before the first key.
        MainForm->DriveComboBox1->setFocus(Qt::ActiveWindowFocusReason);
        QTRY_VERIFY(MainForm->DriveComboBox1->hasFocus());
        const QImage focused = MainForm->DriveComboBox1->grab().toImage();
        MainForm->DirectoryListBox1->setFocus(Qt::ActiveWindowFocusReason);
        QTRY_VERIFY(!MainForm->DriveComboBox1->hasFocus());
        const QImage unfocused = MainForm->DriveComboBox1->grab().toImage();
        // The two pictures differ in nothing but the focus, so any differing pixel means that the
        // focus is drawn.
        QVERIFY(focused != unfocused);
    }

    // Centred with its frame, as the desktop centres windows.
    void aWindowFrameIsCentredWhole()
    {
        // The frame measures 472 + 2 = 474 by 460 + 22 + 1 = 483 pixels. Half of what is left over
        // is (1024 - 474) / 2 = 275 across and (768 - 483) / 2 = 142.5 down, which is rounded down
        // to 142.
        const QRect screen(0, 0, 1024, 768);
        // A 472 x 460 client area under a 22-pixel title bar and 1-pixel borders.
        QCOMPARE(FrameCentring::FrameTopLeft(screen, QSize(474, 483)), QPoint(275, 142));
        const QRect available = MainForm->screen()->availableGeometry();
        // The real window is measured with its frame and against the available area, which leaves
        // out panels and docks.
        QCOMPARE(MainForm->frameGeometry().center(), available.center());
    }

    // The folder opened stays highlighted however it was opened.
    void anOpenedFolderKeepsItsHighlight_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("levelsUp");  // 0 a subfolder, 1 the current folder, 2 its parent
        // Three ways of opening times three targets give nine rows. The number doubles as a
        // distance from the end of the list of open folders, which the test uses to find the
        // target.
        for (const int up : {0, 1, 2}) {
            const QByteArray which = up == 0 ? "subfolder" : up == 1 ? "current folder" : "parent";
            QTest::newRow("Enter, " + which) << "Enter" << up;
            QTest::newRow("double click, " + which) << "double click" << up;
            // A person's button comes up well after a small folder is read.
            QTest::newRow("double click released after the read, " + which) << "held" << up;
        }
    }

    void anOpenedFolderKeepsItsHighlight()
    {
        QFETCH(QString, how);
        QFETCH(int, levelsUp);
        TDirectoryListBox* list = MainForm->DirectoryListBox1;
        list->setFocus();
        // The target, its path and its place on screen are all taken before anything is opened,
        // because opening rebuilds the tree and moves the rows.
        const std::vector<QModelIndex> open = list->Model()->OpenFolders();
        // The open folders run from the root down to the current one. For the three folders "/",
        // "/a" and "/a/b", 1 gives index 2, the current folder, and 2 gives index 1, its parent. 0
        // would be one past the end, so the subfolder is looked up by name.
        const QModelIndex target = levelsUp == 0 ? Subfolder(QStringLiteral("sub")) : open[open.size() - levelsUp];
        const std::string expected = list->Model()->PathOf(target);
        const QPoint at = list->visualRect(target).center();
        if (how == "double click") {
            // Press and release, then press, double click, release.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        } else if (how == "held") {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            // QTest's own double click would also release the button. Sending the bare event keeps
            // the button down while the folder is read.
            QMouseEvent doubleClick(QEvent::MouseButtonDblClick, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                                    Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(list->viewport(), &doubleClick);
        } else {
            list->setCurrentIndex(target);
            QTest::keyClick(list, Qt::Key_Return);
        }
        // When the current folder is opened again its path already matches, so this passes at once
        // and only the wait that follows covers the read.
        QTRY_COMPARE(MainForm->FileListBox1->Directory(), expected);
        WaitUntilRead();
        if (how == "held") {
            // The release meets a tree that has been rebuilt in the meantime: what lies under the
            // pointer may be another row, and the highlight must not move to it.
            QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        }
        const QModelIndex current = list->Model()->CurrentFolder();
        QCOMPARE(list->currentIndex(), current);
        QVERIFY(list->selectionModel()->isSelected(current));
        // Asks for exactly one selected row, so a highlight left behind on the old row fails as
        // well.
        QCOMPARE(list->selectionModel()->selectedIndexes(), QModelIndexList{current});
    }

    void directoryListOpensEntriesWithEnterAndShowsHiddenOnCtrlH()
    {
        TDirectoryListBox* list = MainForm->DirectoryListBox1;
        QVERIFY(Subfolder(QStringLiteral("sub")).isValid());
        QVERIFY(!Subfolder(QStringLiteral(".secret")).isValid());
        list->setFocus();
        // Making a row current does not open it; the Enter key that follows does.
        list->setCurrentIndex(Subfolder(QStringLiteral("sub")));
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_COMPARE(MainForm->FileListBox1->Directory(), PathOf("sub"));
        WaitUntilRead();
        // The same comparison once more after the read has ended, to make sure that its end did
        // not lead back to another folder.
        QCOMPARE(MainForm->FileListBox1->Directory(), PathOf("sub"));
        QCOMPARE(Listed(MainForm->FileListBox1), std::vector<std::string>{"inner.txt"});

        Open(dir);
        QTest::keyClick(list, Qt::Key_H, Qt::ControlModifier);
        // Checked without waiting: Ctrl+H has to take effect within the key press, and the file
        // list must stay where it is.
        QVERIFY(Subfolder(QStringLiteral(".secret")).isValid());
        QCOMPARE(MainForm->FileListBox1->Directory(), dir);
        QTest::keyClick(list, Qt::Key_H, Qt::ControlModifier);
        QVERIFY(!Subfolder(QStringLiteral(".secret")).isValid());
    }

    void aDirectoryThatCannotBeReadReportsAndStays()
    {
        TDirectoryListBox* list = MainForm->DirectoryListBox1;
        // Removed behind the window's back, so that reading the folder must fail.
        QCOMPARE(::rmdir(PathOf(".secret").c_str()), 0);
        // The context object of the connection below. When it is destroyed at the end of the test
        // the connection goes with it, and the lambda cannot be called once the list it writes to
        // is gone.
        QObject watching;
        std::vector<std::string> listedFolders;  // the folder of each listing the file list completes
        connect(MainForm->FileListBox1, &TFileListBox::ListCompleted, &watching,
                [&] { listedFolders.push_back(MainForm->FileListBox1->Directory()); });
        Open(PathOf(".secret"));
        QTRY_COMPARE(notifier.events.size(), std::size_t(1));
        WaitUntilRead();
        // The number of listings is left open, even none will do, but each one has to be for the
        // old folder. A listing of the folder that failed would show up here as a differing entry.
        QCOMPARE(listedFolders, std::vector<std::string>(listedFolders.size(), dir));
        QCOMPARE(list->Model()->PathOf(list->currentIndex()), dir);
        QVERIFY(notifier.events[0].find(PathOf(".secret")) != std::string::npos);
        QCOMPARE(MainForm->FileListBox1->Directory(), dir);
        QCOMPARE(Listed(MainForm->FileListBox1).size(), std::size_t(7));
    }

    void driveComboFollowsTheDirectory()
    {
        TDriveComboBox* drives = MainForm->DriveComboBox1;
        QVERIFY(drives->count() >= 1);
        // The volume chosen in the combo has to be a leading part of the test folder's path. For
        // the volume "/" this is true of every folder.
        const std::string& volume = drives->VolumePaths()[static_cast<std::size_t>(drives->currentIndex())];
        QVERIFY2(dir.compare(0, volume.size(), volume) == 0, volume.c_str());
    }

    void choosingAVolumeReturnsToItsLastDirectory()
    {
        TDriveComboBox* drives = MainForm->DriveComboBox1;
        const std::vector<std::string>& volumes = drives->VolumePaths();
        const int start = drives->currentIndex();
        int other = -1;
        // Looks for a volume that is not the current one, does not contain the test folder and can
        // be both read and entered. The last one that fits is used; on a machine without one the
        // test is skipped, not failed.
        for (int i = 0; i < static_cast<int>(volumes.size()); ++i) {
            const std::string& path = volumes[static_cast<std::size_t>(i)];
            if (i != start && dir.compare(0, path.size(), path) != 0 && ::access(path.c_str(), R_OK | X_OK) == 0) {
                other = i;
            }
        }
        if (other < 0) {
            QSKIP("no second readable volume outside the test directory");
        }
        // Qt sends this signal only when a user picks an entry, not when a program sets the index,
        // so the test sends it itself. A volume not visited before opens at its own root.
        emit drives->activated(other);
        QTRY_COMPARE(MainForm->FileListBox1->Directory(), volumes[static_cast<std::size_t>(other)]);
        WaitUntilRead();
        QCOMPARE(drives->currentIndex(), other);
        // Going back has to lead to the test folder, not to the root of its volume: the last
        // folder used there is remembered.
        emit drives->activated(start);
        QTRY_COMPARE(MainForm->FileListBox1->Directory(), dir);
        WaitUntilRead();
        QCOMPARE(drives->currentIndex(), start);
    }

    void changesSeveralFilesThroughTheRealDialog()
    {
        SetMTime(PathOf("alpha.txt"), kKnownTime);
        SetMTime(PathOf("readme"), kKnownTime);
        Select({"alpha.txt", "readme"});
        QCOMPARE(MainForm->SelectedCount(), 2);
        SetMTime(PathOf("Beta.doc"), 1000000000);
        ModalDriver driver([](QWidget* modal) {
            auto* form = qobject_cast<TDateSetForm*>(modal);
            QVERIFY(form != nullptr);
            QCOMPARE(form->Label1->text(), QStringLiteral("これは現在の日付と時間です。"));
            const QStringList fields = {"2024", "05", "06", "12", "34", "57"};
            QLineEdit* edits[] = {form->EditY, form->EditM, form->EditD, form->EditH, form->EditF, form->EditS};
            for (int i = 0; i < 6; ++i) {
                edits[i]->setText(fields[i]);
            }
            QTest::keyClick(form->EditS, Qt::Key_Return);
        });
        QSignalSpy finished(MainForm, &TMainForm::RunFinished);
        // What the rows say the moment the run ends, before anything could be read again.
        QStringList shownAtOnce;
        connect(MainForm, &TMainForm::RunFinished, this, [&] {
            const QAbstractItemModel* model = MainForm->FileListBox1->model();
            for (int row : {0, 1, 4}) {  // alpha.txt, Beta.doc, readme
                shownAtOnce << model->index(row, 0).data(BrowserItems::LastWriteTextRole).toString();
            }
        });
        QTest::mouseClick(MainForm->ChangeBitBtn, Qt::LeftButton);
        QVERIFY(driver.Reached());
        QVERIFY(finished.wait());
        QVERIFY(notifier.events.empty());
        QCOMPARE(shownAtOnce.at(0), QStringLiteral("2024/05/06 12:34:56"));
        QCOMPARE(shownAtOnce.at(2), QStringLiteral("2024/05/06 12:34:56"));
        QVERIFY(shownAtOnce.at(1) != QStringLiteral("2024/05/06 12:34:56"));
        const time_t expected = 1714991696;  // 2024-05-06 12:34:56 in Berlin summer time
        QCOMPARE(MTimeOf(PathOf("alpha.txt")).tv_sec, expected);
        QCOMPARE(MTimeOf(PathOf("readme")).tv_sec, expected);
        QCOMPARE(MTimeOf(PathOf("Beta.doc")).tv_sec, time_t(1000000000));

        // Ctrl+Z: the earlier times, shown at once as well.
        shownAtOnce.clear();
        MainForm->UndoLastChange();
        QVERIFY(finished.wait());
        QVERIFY(notifier.events.empty());
        QCOMPARE(MTimeOf(PathOf("alpha.txt")).tv_sec, kKnownTime);
        QCOMPARE(shownAtOnce.at(0), kKnownTimeText);
        QCOMPARE(shownAtOnce.at(2), kKnownTimeText);
    }

    void oneFileStartsFromItsOwnDate()
    {
        SetMTime(PathOf(kShiftJisName), 1704108897);  // 2024-01-01 12:34:57 in Berlin
        Select({kShiftJisShown.c_str()});
        QCOMPARE(MainForm->GetSelectFileName(), kShiftJisName);
        QStringList seen;
        QString header;
        ModalDriver driver([&](QWidget* modal) {
            auto* form = qobject_cast<TDateSetForm*>(modal);
            seen = {form->EditY->text(), form->EditM->text(), form->EditD->text(),
                    form->EditH->text(), form->EditF->text(), form->EditS->text()};
            header = form->Label1->text();
            QTest::keyClick(form->EditY, Qt::Key_Escape);
        });
        MainForm->ChangeBitBtnClick();
        QTRY_VERIFY(driver.Reached());  // once the file's date has been read
        QCOMPARE(seen, (QStringList{"2024", "01", "01", "12", "34", "56"}));
        QCOMPARE(header, QString::fromUtf8((PathOf(kShiftJisName)).c_str()));
        QCOMPARE(MTimeOf(PathOf(kShiftJisName)).tv_sec, time_t(1704108897));  // cancelled: untouched
    }

    void aFileInUseStopsTheChangeWithTheWarning()
    {
        for (const char* name : {"alpha.txt", "Beta.doc", "gamma.TXT"}) {
            SetMTime(PathOf(name), 1000000000);
        }
        const int holder = ::open(PathOf("Beta.doc").c_str(), O_RDONLY);
        QVERIFY(holder >= 0);
        QCOMPARE(::flock(holder, LOCK_EX), 0);
        Select({"alpha.txt", "Beta.doc", "gamma.TXT"});
        ModalDriver driver([](QWidget* modal) {
            auto* form = qobject_cast<TDateSetForm*>(modal);
            form->EditY->setText(QStringLiteral("2020"));
            QTest::mouseClick(form->OkBitBtn, Qt::LeftButton);
        });
        QSignalSpy finished(MainForm, &TMainForm::RunFinished);
        MainForm->ChangeBitBtnClick();
        QVERIFY(driver.Reached());
        QVERIFY(finished.wait());
        ::close(holder);
        const std::vector<std::string> expected = {"beep", "ﾌｧｲﾙ" + PathOf("Beta.doc") + "がｵｰﾌﾟﾝできません。"};
        QCOMPARE(notifier.events, expected);
        QVERIFY(MTimeOf(PathOf("alpha.txt")).tv_sec != 1000000000);
        QCOMPARE(MTimeOf(PathOf("Beta.doc")).tv_sec, time_t(1000000000));
        QCOMPARE(MTimeOf(PathOf("gamma.TXT")).tv_sec, time_t(1000000000));
    }

    void nothingSelectedDoesNothing()
    {
        // Should the dialog open after all, the driver closes it: a failure, not a hang.
        ModalDriver driver([](QWidget* modal) { modal->close(); });
        MainForm->ChangeBitBtn->setFocus();
        QTest::keyClick(MainForm->ChangeBitBtn, Qt::Key_Return);
        QVERIFY(!driver.Reached());
        QVERIFY(!MainForm->IsRunning());
        QVERIFY(notifier.events.empty());
    }

    // Checks the tree twice, first as a model with its parents, levels and open folders, then as
    // it is painted. A fault in the indentation would not show in the model alone.
    void theFolderTreeIsATreeDrawnLikeAList()
    {
        TDirectoryListBox* tree = MainForm->DirectoryListBox1;
        const FolderTreeModel* model = tree->Model();
        // Every folder on the way down is open and the only child of the one
        // above it; the current one is selected and holds its subfolders, closed.
        const std::vector<QModelIndex> open = model->OpenFolders();
        QVERIFY(open.size() >= 2);
        QCOMPARE(open.back(), model->CurrentFolder());
        QCOMPARE(tree->currentIndex(), model->CurrentFolder());
        QCOMPARE(model->PathOf(open.back()), dir);
        QCOMPARE(open.front().data().toString(), QStringLiteral("/"));
        for (std::size_t level = 0; level < open.size(); ++level) {
            QVERIFY(tree->isExpanded(open[level]));
            QCOMPARE(model->Level(open[level]), static_cast<int>(level));
            // The root is at level 0 and its parent is the invalid index. Every deeper folder has
            // the one listed before it as its parent.
            QCOMPARE(open[level].parent(), level == 0 ? QModelIndex() : open[level - 1]);
        }
        const QModelIndex sub = Subfolder(QStringLiteral("sub"));
        QCOMPARE(sub.parent(), model->CurrentFolder());
        QCOMPARE(model->PathOf(sub), PathOf("sub"));
        QVERIFY(!tree->isExpanded(sub));
        // The subfolder holds only a file, yet the model reports children for it before it has
        // been opened.
        QVERIFY(model->hasChildren(sub));

        // As painted: rows 18 pixels apart, each level's text one indent step
        // further right, the subfolders one step below the current folder.
        std::vector<QModelIndex> rows = open;
        rows.push_back(sub);
        // Only painted rows can be measured, and the chain starts at the root, so the tree goes to
        // its top first.
        tree->scrollToTop();
        const std::vector<PaintedText> painted = TextPaintedBy(tree->viewport());
        std::vector<QPointF> where;
        for (const QModelIndex& row : rows) {
            const QRect rect = tree->visualRect(row);
            QCOMPARE(rect.height(), TDirectoryListBox::kItemHeight);
            std::optional<QPointF> start;
            for (const PaintedText& text : painted) {
                // A row may be painted in several pieces. The leftmost one whose start lies inside
                // the row's rectangle gives the place where its text begins.
                if (rect.contains(text.position.toPoint()) && (!start || text.position.x() < start->x())) {
                    start = text.position;
                }
            }
            QVERIFY2(start.has_value(), qPrintable(row.data().toString()));
            where.push_back(*start);
        }
        for (std::size_t i = 1; i < where.size(); ++i) {
            // Compares each row with the one above it. The last pair is the current folder and its
            // subfolder, so the step into the subfolders is checked like the others.
            QCOMPARE(where[i].x() - where[i - 1].x(), qreal(IndentDelegate::kIndentStep));
            QCOMPARE(where[i].y() - where[i - 1].y(), qreal(TDirectoryListBox::kItemHeight));
        }
        // Left and Right neither fold a folder away nor move.
        tree->setFocus();
        tree->setCurrentIndex(model->CurrentFolder());
        // In a plain QTreeView, Left folds an open item away or moves to its parent, and Minus
        // folds it. Neither may happen here, as the way down to the current folder has to stay
        // open.
        QTest::keyClick(tree, Qt::Key_Left);
        QTest::keyClick(tree, Qt::Key_Minus);
        QVERIFY(tree->isExpanded(model->CurrentFolder()));
        QCOMPARE(tree->currentIndex(), model->CurrentFolder());
    }

    void backspaceAndAltUpGoToTheParent_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << Qt::KeyboardModifiers();
        QTest::newRow("Alt+Up") << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::AltModifier);
    }

    void backspaceAndAltUpGoToTheParent()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        // Starts one level down, so that the parent is the test folder with its seven known files.
        Open(PathOf("sub"));
        MainForm->DirectoryListBox1->setFocus();
        QTest::keyClick(MainForm->DirectoryListBox1, Qt::Key(key), modifiers);
        QTRY_COMPARE(MainForm->FileListBox1->Directory(), dir);
        WaitUntilRead();
        QCOMPARE(Listed(MainForm->FileListBox1).size(), std::size_t(7));
    }

    // Checks the state between the start of a read and its end. Nothing before the wait may let
    // the event loop run for long, or the read could finish and the state would be gone.
    void aReadUnderWayShowsItselfAndLeavesNothingToChange()
    {
        Select({"alpha.txt"});
        QCOMPARE(MainForm->SelectedCount(), 1);
        TDirectoryListBox* tree = MainForm->DirectoryListBox1;
        QObject watching;
        std::vector<std::string> listedFolders;  // the folder of each listing the file list completes
        connect(MainForm->FileListBox1, &TFileListBox::ListCompleted, &watching,
                [&] { listedFolders.push_back(MainForm->FileListBox1->Directory()); });
        // The second read abandons the first: only its folder ever shows.
        tree->SetDirectory(PathOf("sub"));
        // Called straight after the first, with no turn of the event loop in between, so the first
        // read is still under way when it is replaced.
        tree->SetDirectory(dir);
        TFileListBox* list = MainForm->FileListBox1;
        QVERIFY(!list->IsListComplete());
        // The old rows are gone from the moment the read starts, and the selection with them. A
        // change started now therefore has no files to act on: no dialog opens and nothing is
        // reported.
        QCOMPARE(list->model()->rowCount(), 0);
        QCOMPARE(MainForm->SelectedCount(), 0);
        QVERIFY(MainForm->SelectedIndices().empty());
        QCOMPARE(list->accessibleDescription(), QStringLiteral("読み込み中…"));
        QCOMPARE(TextPaintedIn(list->viewport(), list->viewport()->rect()), QStringLiteral("読み込み中…"));
        MainForm->ChangeBitBtnClick();
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(notifier.events.empty());

        WaitUntilRead();
        // Exactly one listing is completed, and it is for the second folder. An answer from the
        // abandoned read would add an entry.
        QCOMPARE(listedFolders, std::vector<std::string>{dir});
        QCOMPARE(tree->Model()->PathOf(tree->currentIndex()), dir);
        QCOMPARE(Listed(list).size(), std::size_t(7));
        QVERIFY(list->accessibleDescription().isEmpty());
    }

    // A new mask on a folder that has gone says so, as the tree would, and
    // shows the nearest folder that is still there.
    void aMaskOnAFolderThatIsGoneSaysSoAndShowsTheNearestOne()
    {
        Open(PathOf("sub"));
        // A folder can be removed only when it is empty, so its file goes first.
        QCOMPARE(::unlink(PathOf("sub/inner.txt").c_str()), 0);
        QCOMPARE(::rmdir(PathOf("sub").c_str()), 0);
        TypeMask(QStringLiteral("*.txt"));
        QTRY_COMPARE(notifier.events.size(), std::size_t(1));
        WaitUntilRead();
        QCOMPARE(MainForm->DirectoryListBox1->Directory(), dir);
        QCOMPARE(MainForm->FileListBox1->Directory(), dir);
        QVERIFY(!Listed(MainForm->FileListBox1).empty());
        // The message gives the reason first, then says which folder is shown instead.
        QVERIFY(notifier.events[0].find("代わりにフォルダ" + dir + "を表示します。") != std::string::npos);
        // The folder tree, asked for the same folder, gives the same reason.
        Open(PathOf("sub"));
        QTRY_COMPARE(notifier.events.size(), std::size_t(2));
        QVERIFY(notifier.events[1].find(PathOf("sub")) != std::string::npos);
        // A test for "starts with": searching backwards from position 0 can match only at the very
        // beginning. The first message is thus the tree's message with the replacement folder
        // added.
        QCOMPARE(notifier.events[0].rfind(notifier.events[1], 0), std::size_t(0));
    }

    void enterOrDoubleClickOnAFileChangesTheSelection_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<QStringList>("changed");
        QTest::newRow("Enter: every selected file") << false << QStringList{"alpha.txt", "readme"};
        QTest::newRow("double click: the file clicked") << true << QStringList{"Beta.doc"};
    }

    void enterOrDoubleClickOnAFileChangesTheSelection()
    {
        QFETCH(bool, doubleClick);
        QFETCH(QStringList, changed);
        for (const char* name : {"alpha.txt", "readme", "Beta.doc"}) {
            SetMTime(PathOf(name), 1000000000);
        }
        Select({"alpha.txt", "readme"});
        ModalDriver driver([](QWidget* modal) {
            auto* form = qobject_cast<TDateSetForm*>(modal);
            QVERIFY(form != nullptr);
            form->EditY->setText(QStringLiteral("2020"));
            QTest::keyClick(form->EditY, Qt::Key_Return);
        });
        QSignalSpy finished(MainForm, &TMainForm::RunFinished);
        TFileListBox* list = MainForm->FileListBox1;
        if (doubleClick) {
            const QRect rect = list->visualRect(list->model()->index(1, 0));  // Beta.doc
            // As a window system delivers it: a click, then the second press as a double click.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        } else {
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Return);
        }
        QTRY_VERIFY(driver.Reached());
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(notifier.events.empty());
        for (const char* name : {"alpha.txt", "readme", "Beta.doc"}) {
            QCOMPARE(MTimeOf(PathOf(name)).tv_sec != 1000000000, changed.contains(QString::fromLatin1(name)));
        }
    }

    // The row a reader reads as the focus arrives is the one Enter acts on.
    void focusArrivingWithNothingSelectedSelectsTheCurrentRow()
    {
        for (const char* name : {"alpha.txt", "readme", "Beta.doc"}) {
            SetMTime(PathOf(name), 1000000000);
        }
        TFileListBox* list = MainForm->FileListBox1;
        list->clearSelection();
        QVERIFY(MakeActive(MainForm));
        MainForm->Edit1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(MainForm->Edit1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), list);
        QCOMPARE(list->SelectedIndices(), std::vector<int>{list->currentIndex().row()});
        const std::string current = list->currentIndex().data().toString().toStdString();
        ModalDriver driver([](QWidget* modal) {
            auto* form = qobject_cast<TDateSetForm*>(modal);
            QVERIFY(form != nullptr);
            form->EditY->setText(QStringLiteral("2020"));
            QTest::keyClick(form->EditY, Qt::Key_Return);
        });
        QSignalSpy finished(MainForm, &TMainForm::RunFinished);
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(driver.Reached());
        QTRY_COMPARE(finished.count(), 1);
        for (const char* name : {"alpha.txt", "readme", "Beta.doc"}) {
            QCOMPARE(MTimeOf(PathOf(name)).tv_sec != 1000000000, current == name);
        }
    }

    void enterOrChangeWithNothingSelectedSaysSo_data()
    {
        QTest::addColumn<bool>("button");
        QTest::newRow("Enter in an empty list") << false;
        QTest::newRow("変更") << true;
    }

    void enterOrChangeWithNothingSelectedSaysSo()
    {
        QFETCH(bool, button);
        TFileListBox* list = MainForm->FileListBox1;
        if (button) {
            list->clearSelection();
            QTest::mouseClick(MainForm->ChangeBitBtn, Qt::LeftButton);
        } else {
            // No file in the folder has this ending, so the list is empty and even the arriving
            // focus finds no row to select.
            TypeMask(QStringLiteral("*.none"));
            QCOMPARE(list->model()->rowCount(), 0);
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Return);
        }
        // The status line alone carries the hint; neither a dialog nor a message may appear.
        QCOMPARE(MainForm->StatusLine->Text(), QStringLiteral("ファイルが選択されていません。"));
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(notifier.events.empty());
    }

    void ctrlQAndCtrlWClose_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Ctrl+Q") << int(Qt::Key_Q);
        QTest::newRow("Ctrl+W") << int(Qt::Key_W);
    }

    void ctrlQAndCtrlWClose()
    {
        QFETCH(int, key);
        QVERIFY(MakeActive(MainForm));
        MainForm->FileListBox1->setFocus();
        QTest::keyClick(MainForm->FileListBox1, Qt::Key(key), Qt::ControlModifier);
        // Closing happens within the key press, so there is nothing to wait for.
        QVERIFY(!MainForm->isVisible());
    }

    void aLongNameGivesWayToTheDateInFull_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("designed width") << int(TMainForm::kClientWidth);
        QTest::newRow("wider") << 900;
    }

    void aLongNameGivesWayToTheDateInFull()
    {
        QFETCH(int, width);
        MainForm->resize(width, MainForm->height());
        // Letters at the start, a word in the middle and other letters at the end show where the
        // name was cut. 90 + 6 + 100 + 4 makes 200 characters, far too long for the row at either
        // width.
        const std::string name = std::string(90, 'a') + "MIDDLE" + std::string(100, 'z') + ".txt";
        QCOMPARE(name.size(), std::size_t(200));
        MakeFile(PathOf(name));
        SetMTime(PathOf(name), kKnownTime);
        ReadAgain();
        TFileListBox* list = MainForm->FileListBox1;
        const std::vector<std::string> names = Listed(list);
        const auto found = std::find(names.begin(), names.end(), name);
        QVERIFY(found != names.end());
        const QModelIndex index = list->model()->index(static_cast<int>(found - names.begin()), 0);
        list->scrollTo(index);
        // Dates are filled in after the listing, so the text may still be empty when the row first
        // appears.
        QTRY_COMPARE(index.data(BrowserItems::LastWriteTextRole).toString(), kKnownTimeText);
        const QString full = QString::fromStdString(name);
        // Read out as shown: the whole name, then the date.
        QCOMPARE(index.data(Qt::AccessibleTextRole).toString(), full + " " + kKnownTimeText);
        QVERIFY(index.data(Qt::ToolTipRole).toString().contains(full));

        const QRect row = list->visualRect(index);
        std::vector<PaintedText> pieces;
        for (const PaintedText& piece : TextPaintedBy(list->viewport())) {
            if (row.contains(piece.position.toPoint())) {
                pieces.push_back(piece);
            }
        }
        // The name, then the date on one line or, at the designed width, the
        // day above the time.
        QVERIFY2(pieces.size() == 2 || pieces.size() == 3, qPrintable(QString::number(pieces.size())));
        // Puts the name first. When the date takes two lines, both are right-aligned, and the day
        // with its ten characters starts further left than the time with its eight, so the order
        // becomes name, day, time.
        std::sort(pieces.begin(), pieces.end(),
                  [](const PaintedText& a, const PaintedText& b) { return a.position.x() < b.position.x(); });
        const QString shown = pieces[0].text;
        QVERIFY2(shown.startsWith(QStringLiteral("aaaa")), qPrintable(shown));
        QVERIFY2(shown.endsWith(QStringLiteral("zzz.txt")), qPrintable(shown));
        // The name is shortened in the middle: an ellipsis (U+2026) replaces the part with the
        // marker word, while the beginning and the ending with its extension stay readable.
        QVERIFY2(shown.contains(QChar(0x2026)) && !shown.contains(QStringLiteral("MIDDLE")), qPrintable(shown));
        // The date in full, its right edge at the row's.
        const bool compact = pieces.size() == 3;
        // Three pieces mean a date on two lines, which is expected at the designed width and at no
        // other width tested here.
        QCOMPARE(compact, width == TMainForm::kClientWidth);
        QCOMPARE(compact ? pieces[1].text + " " + pieces[2].text : pieces[1].text, kKnownTimeText);
        // The width has to be measured in the font the date was painted with, which is a smaller
        // one for the two-line form.
        const QFontMetrics dateMetrics(compact ? FileRowDelegate::CompactDateFont(list->font()) : list->font());
        const qreal dateRight = pieces.back().position.x() + dateMetrics.horizontalAdvance(pieces.back().text);
        // The text may end at most 16 pixels before the right edge of the row, which leaves room
        // for a margin, and at most 2 beyond it, for rounding in the font's measurements.
        QVERIFY2(dateRight <= row.right() + 2 && dateRight >= row.right() - 16,
                 qPrintable(QStringLiteral("%1 in %2..%3").arg(dateRight).arg(row.left()).arg(row.right())));
    }

    void aTwentyFourCharacterNameShowsWholeBesideItsDate_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("digits") << QStringLiteral("IMG_20240506_123456.jpeg");
        QTest::newRow("words") << QStringLiteral("01_bottom_screenshot.png");
        QTest::newRow("letters") << QStringLiteral("abcdefghijklmnopqrstuvwx");
    }

    void aTwentyFourCharacterNameShowsWholeBesideItsDate()
    {
        QFETCH(QString, name);
        QCOMPARE(name.size(), 24);
        // At the designed size, with a scroll bar taking its share of the row.
        MainForm->resize(TMainForm::kClientWidth, TMainForm::kClientHeight);
        // Forty more rows force the scroll bar to appear. Their names begin with "zz", so they
        // sort behind each name under test, which stays in view without scrolling.
        for (int i = 0; i < 40; ++i) {
            MakeFile(PathOf("zz_filler_" + std::to_string(100 + i) + ".txt"));
        }
        MakeFile(PathOf(name.toStdString()));
        SetMTime(PathOf(name.toStdString()), kKnownTime);
        ReadAgain();
        TFileListBox* list = MainForm->FileListBox1;
        QTRY_VERIFY(list->verticalScrollBar()->isVisible());
        const std::vector<std::string> names = Listed(list);
        const auto found = std::find(names.begin(), names.end(), name.toStdString());
        QVERIFY(found != names.end());
        const QModelIndex index = list->model()->index(static_cast<int>(found - names.begin()), 0);
        QTRY_COMPARE(index.data(BrowserItems::LastWriteTextRole).toString(), kKnownTimeText);
        const QString painted = TextPaintedIn(list->viewport(), list->visualRect(index));
        // The pieces are joined without a blank, so the date reads "2001/02/0304:05:06". Equality
        // also rules out an ellipsis in the name.
        QCOMPARE(painted, name + QString(kKnownTimeText).remove(u' '));
    }

    // At the designed size a date takes two lines: digits a pixel below the
    // name's, its day and time close together and clearly apart from the
    // next row's, so that each reads as one date (10:00:00 not as 16:00:00).
    // Wider, the rows keep the height of one line.
    void twoLineDatesReadApartFromTheNextRows()
    {
        TFileListBox* list = MainForm->FileListBox1;
        MainForm->resize(900, TMainForm::kClientHeight);
        QTRY_VERIFY(list->viewport()->width() > 600);
        // Measured while the window is wide, as the height to compare with. At the designed width
        // the rows have to be taller, and after widening again exactly this height has to come
        // back.
        const int oneLine = list->sizeHintForRow(0);
        MainForm->resize(TMainForm::kClientWidth, TMainForm::kClientHeight);
        QTRY_VERIFY(list->sizeHintForRow(0) > oneLine);
        const QModelIndex first = list->model()->index(0, 0);
        const QModelIndex second = list->model()->index(1, 0);
        QTRY_VERIFY(!first.data(BrowserItems::LastWriteTextRole).toString().isEmpty() &&
                    !second.data(BrowserItems::LastWriteTextRole).toString().isEmpty());
        QCOMPARE(FileRowDelegate::CompactDateFont(list->font()).pixelSize(), list->font().pixelSize() - 1);
        // Baselines of the day and the time in the first two rows.
        QStringList parts;
        // Collects four texts, the day and the time of both rows, and uses them below to tell the
        // pieces of a date from the file names.
        for (const QModelIndex& index : {first, second}) {
            parts << index.data(BrowserItems::LastWriteTextRole).toString().split(u' ');
        }
        const QRect rows = list->visualRect(first).united(list->visualRect(second));
        std::vector<qreal> baselines;
        for (const PaintedText& piece : TextPaintedBy(list->viewport())) {
            if (rows.contains(piece.position.toPoint()) && parts.contains(piece.text)) {
                baselines.push_back(piece.position.y());
            }
        }
        std::sort(baselines.begin(), baselines.end());
        // Sorted from top to bottom these are first day, first time, second day, second time. The
        // difference of the first two is the gap inside one date, that of the middle two the gap
        // to the next date.
        QCOMPARE(baselines.size(), std::size_t(4));
        const qreal inside = baselines[1] - baselines[0];
        const qreal between = baselines[2] - baselines[1];
        // Lines at least one font height apart cannot run into each other.
        QVERIFY2(inside >= QFontMetrics(FileRowDelegate::CompactDateFont(list->font())).height(),
                 qPrintable(QString::number(inside)));
        // Asks for at least 4 pixels more between two dates than within one: with 12 inside, the
        // next date has to begin 16 or more below.
        QVERIFY2(between >= inside + 4, qPrintable(QStringLiteral("%1 within, %2 between").arg(inside).arg(between)));
        // Saves a picture of the window only when the variable names a folder. The folder has to
        // exist, because a picture that cannot be saved fails the test.
        if (const QString shots = qEnvironmentVariable("FDC_SCREENSHOT_DIR"); !shots.isEmpty()) {
            QVERIFY(MainForm->grab().save(shots + QStringLiteral("/main-window.png")));
        }
        MainForm->resize(900, TMainForm::kClientHeight);
        QTRY_COMPARE(list->sizeHintForRow(0), oneLine);
    }

    void eachFileShowsItsDateAndAShortNameKeepsItsPlace()
    {
        SetMTime(PathOf("alpha.txt"), kKnownTime);
        ReadAgain();
        const QAbstractItemModel* model = MainForm->FileListBox1->model();
        const QModelIndex alpha = model->index(0, 0);
        QCOMPARE(alpha.data().toString(), QStringLiteral("alpha.txt"));
        QTRY_COMPARE(alpha.data(BrowserItems::LastWriteTextRole).toString(), kKnownTimeText);
        QCOMPARE(alpha.data(Qt::AccessibleTextRole).toString(), "alpha.txt " + kKnownTimeText);
        QTextDocument tip;
        tip.setHtml(alpha.data(Qt::ToolTipRole).toString());
        // The tool tip has the name on its first line and the date on its second, where the text
        // for screen readers has both on one line.
        QCOMPARE(tip.toPlainText(), "alpha.txt\n" + kKnownTimeText);
        // Every file on screen has its date, each right-aligned at the same edge.
        TFileListBox* list = MainForm->FileListBox1;
        for (int row = 0; row < model->rowCount(); ++row) {
            QTRY_VERIFY(!model->index(row, 0).data(BrowserItems::LastWriteTextRole).toString().isEmpty());
        }
        const QString painted = TextPaintedIn(list->viewport(), list->visualRect(alpha));
        QCOMPARE(painted, "alpha.txt" + QString(kKnownTimeText).remove(u' '));
        QVERIFY(notifier.events.empty());
    }

    void namesInToolTipsAreTextNeverMarkup()
    {
        // Were the name taken as markup, the tool tip would load the "image"
        // f, a FIFO that nobody writes: it would wait forever. After three
        // seconds a watchdog keeps opening the FIFO's other end, so such a
        // wait ends (and shows) instead of hanging the suite.
        QCOMPARE(::mkfifo(PathOf("f").c_str(), 0644), 0);
        MakeFile(PathOf("<img src=f>.txt"));
        MakeFile(PathOf("<b>x.txt"));
        ReadAgain();
        // Both flags are shared with the watchdog thread, hence atomic: the test sets the first to
        // end it, and the thread sets the second to report a blocked reader.
        std::atomic<bool> done{false};
        std::atomic<bool> blocked{false};
        const std::string fifo = PathOf("f");
        std::thread watchdog([&] {
            for (int tick = 0; !done; ++tick) {
                ::usleep(10000);
                // A tick lasts 10 milliseconds, so 300 of them make the three seconds. Opening a
                // FIFO for writing without blocking fails as long as nobody has it open for
                // reading, so a success proves that there is a reader; closing it again gives that
                // reader the end of the file.
                const int fd = tick >= 300 ? ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK) : -1;
                if (fd >= 0) {  // someone has been waiting to read the FIFO
                    blocked = true;
                    ::close(fd);
                }
            }
        });
        TFileListBox* list = MainForm->FileListBox1;
        const std::vector<std::string> names = Listed(list);
        for (const char* name : {"<b>x.txt", "<img src=f>.txt"}) {
            // A name that is not found gives the size of the list as its row, which the next line
            // catches before an index is made from it.
            const int row = static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
            QVERIFY(row < static_cast<int>(names.size()));
            const QModelIndex index = list->model()->index(row, 0);
            const QString tip = index.data(Qt::ToolTipRole).toString();
            // Qt has to take the text for markup for the rest to mean anything: only then do the
            // brackets in the name have to be escaped.
            QVERIFY2(Qt::mightBeRichText(tip), qPrintable(tip));
            QTextDocument document;
            document.setHtml(tip);
            // The name as it is, then (once read) its date on a line of its own.
            QCOMPARE(document.toPlainText().section(QLatin1Char('\n'), 0, 0), QString::fromLatin1(name));
            list->scrollTo(index);
            const QPoint at = list->visualRect(index).center();
            // The event that hovering over the row would cause, sent directly so that the test
            // need not move the pointer and wait.
            QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
            QCoreApplication::sendEvent(list->viewport(), &help);
            QTRY_VERIFY(QToolTip::isVisible());
            QCOMPARE(QToolTip::text(), tip);
            QToolTip::hideText();
        }
        done = true;
        // The thread has to be over before the flag is read, so that its last round counts too.
        watchdog.join();
        QVERIFY(!blocked);
    }

    void theStatusLineCountsTheSelectedFiles()
    {
        TFileListBox* list = MainForm->FileListBox1;
        QCOMPARE(MainForm->StatusLine->Text(), QString());
        Select({"alpha.txt", "readme", "Beta.doc"});
        // The text is updated after the selection, not within the click, hence the retrying
        // comparisons in this test.
        QTRY_COMPARE(MainForm->StatusLine->Text(), QStringLiteral("3 個のファイルを選択"));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
        QTRY_COMPARE(MainForm->StatusLine->Text(), QStringLiteral("7 個のファイルを選択"));
        list->clearSelection();
        QTRY_COMPARE(MainForm->StatusLine->Text(), QString());
        Select({"alpha.txt"});
        QTRY_COMPARE(MainForm->StatusLine->Text(), QStringLiteral("1 個のファイルを選択"));
        // Another folder, opened from the tree: nothing is selected any more
        // (a list with the focus would select its current row).
        MainForm->DirectoryListBox1->setFocus();
        Open(PathOf("sub"));
        QTRY_COMPARE(MainForm->StatusLine->Text(), QString());
    }

    void aDropGoesToItsFolderAndSelectsExactlyItsFiles_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<int>("messages");
        // Folders relative to the test folder ("" is the test folder itself).
        QTest::newRow("files of one folder")
            << "" << QStringList{"sub/inner.txt"} << "sub" << QStringList{"inner.txt"} << 0;
        QTest::newRow("a folder") << "" << QStringList{"sub"} << "sub" << QStringList{} << 0;
        // The first address decides the folder: readme lies in the test folder, so the window goes
        // there. inner.txt lies elsewhere and is left out with one message, and the other two are
        // selected in the order of the list.
        QTest::newRow("several folders") << "sub" << QStringList{"readme", "sub/inner.txt", "alpha.txt"} << ""
                                         << QStringList{"alpha.txt", "readme"} << 1;
        // Nothing can be opened from an address that is not local, so the window stays in the
        // folder it was in, selects nothing and reports once.
        QTest::newRow("not a local file")
            << "sub" << QStringList{"https://example.org/a.txt"} << "sub" << QStringList{} << 1;
    }

    void aDropGoesToItsFolderAndSelectsExactlyItsFiles()
    {
        QFETCH(QString, start);
        QFETCH(QStringList, urls);
        QFETCH(QString, folder);
        QFETCH(QStringList, selected);
        QFETCH(int, messages);
        Open(start.isEmpty() ? dir : PathOf(start.toStdString()));
        QList<QUrl> list;
        for (const QString& url : urls) {
            // Entries with a scheme are used as they stand; the others are paths inside the test
            // folder.
            list << (url.contains(QStringLiteral("://"))
                         ? QUrl(url)
                         : QUrl::fromLocalFile(QString::fromStdString(PathOf(url.toStdString()))));
        }
        // The two events only point to this object and do not own it, so it has to live until both
        // have been handled and is deleted at the end.
        auto* data = new QMimeData;
        data->setUrls(list);
        // The events go to the main window itself, so the middle of the file list is converted to
        // the window's coordinates.
        const QPoint at = MainForm->FileListBox1->mapTo(MainForm, MainForm->FileListBox1->rect().center());
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(MainForm, &enter);
        // A drop follows only when the drag was accepted on entering, so both steps are checked in
        // their real order.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(MainForm, &drop);
        QVERIFY(drop.isAccepted());
        const std::string expectedFolder = folder.isEmpty() ? dir : PathOf(folder.toStdString());
        QTRY_COMPARE(MainForm->FileListBox1->Directory(), expectedFolder);
        WaitUntilRead();
        QTRY_COMPARE(notifier.events.size(), std::size_t(messages));
        QStringList got;
        for (const int row : MainForm->SelectedIndices()) {
            got << MainForm->FileListBox1->model()->index(row, 0).data().toString();
        }
        // Compares the whole selection, so an extra selected row fails just as a missing one does.
        // For a dropped folder the list has to be empty.
        QCOMPARE(got, selected);
        QCOMPARE(MainForm->DirectoryListBox1->Directory(), expectedFolder);
        delete data;
    }

    void aDropDuringARunIsRefusedLikeASecondChange()
    {
        // Two files: the dialog starts from the clock, with nothing to read first.
        Select({"alpha.txt", "readme"});
        QSignalSpy finished(MainForm, &TMainForm::RunFinished);
        ModalDriver driver([](QWidget* modal) {
            auto* form = qobject_cast<TDateSetForm*>(modal);
            QVERIFY(form != nullptr);
            QTest::keyClick(form->EditY, Qt::Key_Return);
        });
        // The hold has to be in place before the change starts. The run then stops at its first
        // open for writing and is sure to be still going when the drop arrives.
        platform.Hold();
        MainForm->ChangeBitBtnClick();
        QTRY_VERIFY(driver.Reached());
        QTRY_VERIFY(MainForm->IsRunning());
        MainForm->OpenDroppedUrls({QUrl::fromLocalFile(QString::fromStdString(PathOf("sub/inner.txt")))});
        // A refusal is one beep and nothing else: no read starts and the folder stays the same,
        // since going elsewhere would take away the rows the run is working on.
        QCOMPARE(notifier.events, std::vector<std::string>{"beep"});
        QVERIFY(!MainForm->DirectoryListBox1->IsReading());
        QCOMPARE(MainForm->FileListBox1->Directory(), dir);
        // Only now can the run end. The signal cannot have been sent earlier, so waiting for it
        // here does not miss it.
        platform.Release();
        QVERIFY(finished.wait());
        QCOMPARE(MainForm->FileListBox1->Directory(), dir);
    }

    void closeButtonEndsTheWindowFromKeyboardToo()
    {
        MainForm->BitBtn1->setFocus();
        QTest::keyClick(MainForm->BitBtn1, Qt::Key_Return);
        QVERIFY(!MainForm->isVisible());
    }
};

// Supplies main() with a QApplication and runs all the test slots. The class is defined in a
// source file and not in a header, so the moc output has to be included here, after the class.
QTEST_MAIN(MainFormTest)
#include "MainFormTest.moc"

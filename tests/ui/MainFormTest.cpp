#include "platform/PosixPlatform.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/ui/FocusChain.h"
#include "tests/ui/ModalDriver.h"
#include "ui/DateSet.h"
#include "ui/Main.h"
#include "ui/TDirectoryListBox.h"
#include "ui/TDriveComboBox.h"
#include "ui/TFileListBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const std::string kShiftJisName = "\x93\xfa\x95\x74.dat";  // "日付.dat" in Shift-JIS

void MakeFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY2(fd >= 0, path.c_str());
    QCOMPARE(::write(fd, "data", 4), 4);
    ::close(fd);
}

time_t MTimeOf(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return -1;
    }
    return status.st_mtim.tv_sec;
}

void SetMTime(const std::string& path, time_t when)
{
    const timespec times[2] = {{when, 0}, {when, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::vector<std::string> Listed(const TFileListBox* list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list->Count(); ++i) {
        names.push_back(list->Item(i));
    }
    return names;
}

}  // namespace

class MainFormTest : public QObject {
    Q_OBJECT

private:
    RecordingNotifier notifier;
    PosixPlatform platform;
    QTemporaryDir* temp = nullptr;
    std::string dir;
    char oldCwd[PATH_MAX] = {};

    std::string PathOf(const std::string& name) const { return dir + "/" + name; }

    void TypeMask(const QString& mask)
    {
        MainForm->Edit1->selectAll();
        MainForm->Edit1->setFocus();
        MainForm->Edit1->clear();
        MainForm->Edit1->insert(mask);
        QTest::keyClick(MainForm->Edit1, Qt::Key_Return);
    }

    void Select(std::initializer_list<const char*> names)
    {
        TFileListBox* list = MainForm->FileListBox1;
        list->clearSelection();
        for (const char* name : names) {
            for (int row = 0; row < list->Count(); ++row) {
                if (list->Item(row) == name) {
                    const QRect rect = list->visualRect(list->model()->index(row, 0));
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rect.center());
                }
            }
        }
    }

private slots:
    void init()
    {
        notifier.events.clear();
        temp = new QTemporaryDir;
        QVERIFY(temp->isValid());
        char resolved[PATH_MAX];
        QVERIFY(::realpath(QFile::encodeName(temp->path()).constData(), resolved) != nullptr);
        dir = resolved;
        for (const char* name : {"alpha.txt", "Beta.doc", "gamma.TXT", "readme", ".hidden.txt"}) {
            MakeFile(PathOf(name));
        }
        MakeFile(PathOf(kShiftJisName));
        MakeFile(PathOf("zz\nnewline"));
        QCOMPARE(::mkdir(PathOf("sub").c_str(), 0755), 0);
        QCOMPARE(::mkdir(PathOf(".secret").c_str(), 0755), 0);
        MakeFile(PathOf("sub/inner.txt"));
        QCOMPARE(::mkfifo(PathOf("pipe.txt").c_str(), 0644), 0);
        QCOMPARE(::symlink("alpha.txt", PathOf("link.txt").c_str()), 0);
        QCOMPARE(::symlink("missing", PathOf("dangling.txt").c_str()), 0);
        QCOMPARE(::symlink("sub", PathOf("sublink").c_str()), 0);

        QVERIFY(::getcwd(oldCwd, sizeof oldCwd) != nullptr);
        QCOMPARE(::chdir(dir.c_str()), 0);
        MainForm = new TMainForm(notifier, platform);
        DateSetForm = new TDateSetForm(notifier, platform, MainForm);
        MainForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(MainForm));
        QTRY_COMPARE(MainForm->Directory(), dir);  // listed right after the window appears
    }

    void cleanup()
    {
        delete MainForm;
        MainForm = nullptr;
        DateSetForm = nullptr;
        QCOMPARE(::chdir(oldCwd), 0);
        delete temp;
        QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void startsInTheCurrentDirectoryWithEveryPlainFile()
    {
        QCOMPARE(MainForm->windowTitle(), QStringLiteral("日付の変更"));
        QCOMPARE(MainForm->Directory(), dir);
        QCOMPARE(MainForm->Edit1->text(), QStringLiteral("*.*"));
        QCOMPARE(MainForm->FileListBox1->Mask(), std::string("*.*"));
        QCOMPARE(MainForm->SelectedCount(), 0);
        // Sorted without regard to case; no hidden files, directories, FIFOs
        // or dangling links; the name without a dot and the link to a file are in.
        const std::vector<std::string> expected = {"alpha.txt", "Beta.doc",    "gamma.TXT",  "link.txt",
                                                   "readme",    "zz\nnewline", kShiftJisName};
        QCOMPARE(Listed(MainForm->FileListBox1), expected);
        // Shown on one line, undecodable bytes marked; the names themselves stay raw.
        const QAbstractItemModel* model = MainForm->FileListBox1->model();
        QCOMPARE(model->index(5, 0).data().toString(), QStringLiteral("zz\uFFFDnewline"));
        const QString shown = model->index(6, 0).data().toString();
        QVERIFY2(shown.contains(QChar(0xFFFD)), qPrintable(shown));
    }

    void controlsCarryTheirNamesAndTabOrder()
    {
        QWidget* order[] = {MainForm->DriveComboBox1, MainForm->DirectoryListBox1, MainForm->Edit1,
                            MainForm->FileListBox1,   MainForm->ChangeBitBtn,      MainForm->BitBtn1};
        for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
            QCOMPARE(NextTabStop(order[i]), order[i + 1]);
        }
        for (const char* name : {"Panel1", "Label2", "Panel2", "DriveComboBox1", "DirectoryListBox1", "Label1", "Edit1",
                                 "Panel3", "FileListBox1", "Panel4", "ChangeBitBtn", "BitBtn1"}) {
            QVERIFY2(MainForm->findChild<QWidget*>(QString::fromLatin1(name)) != nullptr, name);
        }
        QCOMPARE(MainForm->ChangeBitBtn->text(), QStringLiteral("変更"));
        QCOMPARE(MainForm->BitBtn1->text(), QStringLiteral("閉じる"));
    }

    void masksFilterOnEnter_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QStringList>("expected");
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
        MakeFile(PathOf("later.txt"));
        TypeMask(QStringLiteral("*.txt"));
        QCOMPARE(Listed(MainForm->FileListBox1), (std::vector<std::string>{"alpha.txt", "gamma.TXT", "link.txt"}));

        QVERIFY(MainForm->DirectoryListBox1->SetDirectory(PathOf("sub")));
        QCOMPARE(MainForm->FileListBox1->Mask(), std::string("*.txt"));
        QCOMPARE(Listed(MainForm->FileListBox1), std::vector<std::string>{"inner.txt"});

        // F5 reads the folder again.
        MakeFile(PathOf("sub/new.txt"));
        MainForm->activateWindow();
        QTest::keyClick(MainForm->FileListBox1, Qt::Key_F5);
        QCOMPARE(Listed(MainForm->FileListBox1), (std::vector<std::string>{"inner.txt", "new.txt"}));
    }

    void keepsItsMinimumWidthButNotHeight()
    {
        MainForm->resize(300, 150);
        QCOMPARE(MainForm->width(), TMainForm::kClientWidth);
        QCOMPARE(MainForm->height(), 150);
        MainForm->resize(800, 600);
        QCOMPARE(MainForm->FileListBox1->parentWidget()->geometry(), QRect(209, 33, 800 - 209, 600 - 33 - 49));
        QCOMPARE(MainForm->ChangeBitBtn->mapTo(MainForm, QPoint(0, 0)), QPoint(224, 600 - 49 + 8));
    }

    void directoryListOpensEntriesWithEnterAndShowsHiddenOnCtrlH()
    {
        TDirectoryListBox* list = MainForm->DirectoryListBox1;
        const auto items = list->findItems(QStringLiteral("sub"), Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        QVERIFY(list->findItems(QStringLiteral(".secret"), Qt::MatchExactly).isEmpty());
        list->setFocus();
        list->setCurrentItem(items.first());
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_COMPARE(MainForm->Directory(), PathOf("sub"));
        QCOMPARE(MainForm->FileListBox1->Directory(), PathOf("sub"));
        QCOMPARE(Listed(MainForm->FileListBox1), std::vector<std::string>{"inner.txt"});

        QVERIFY(list->SetDirectory(dir));
        QTest::keyClick(list, Qt::Key_H, Qt::ControlModifier);
        QCOMPARE(list->findItems(QStringLiteral(".secret"), Qt::MatchExactly).size(), 1);
        QCOMPARE(MainForm->Directory(), dir);
    }

    void aDirectoryThatCannotBeReadReportsAndStays()
    {
        TDirectoryListBox* list = MainForm->DirectoryListBox1;
        QCOMPARE(::rmdir(PathOf(".secret").c_str()), 0);
        QVERIFY(!list->SetDirectory(PathOf(".secret")));
        QCOMPARE(notifier.events.size(), std::size_t(1));
        QVERIFY(notifier.events[0].find(PathOf(".secret")) != std::string::npos);
        QCOMPARE(MainForm->Directory(), dir);
        QCOMPARE(Listed(MainForm->FileListBox1).size(), std::size_t(7));
    }

    void driveComboFollowsTheDirectory()
    {
        TDriveComboBox* drives = MainForm->DriveComboBox1;
        QVERIFY(drives->count() >= 1);
        const std::string& volume = drives->VolumePaths()[static_cast<std::size_t>(drives->currentIndex())];
        QVERIFY2(dir.compare(0, volume.size(), volume) == 0, volume.c_str());
    }

    void choosingAVolumeReturnsToItsLastDirectory()
    {
        TDriveComboBox* drives = MainForm->DriveComboBox1;
        const std::vector<std::string>& volumes = drives->VolumePaths();
        const int start = drives->currentIndex();
        int other = -1;
        for (int i = 0; i < static_cast<int>(volumes.size()); ++i) {
            const std::string& path = volumes[static_cast<std::size_t>(i)];
            if (i != start && dir.compare(0, path.size(), path) != 0 && ::access(path.c_str(), R_OK | X_OK) == 0) {
                other = i;
            }
        }
        if (other < 0) {
            QSKIP("no second readable volume outside the test directory");
        }
        emit drives->activated(other);
        QCOMPARE(MainForm->Directory(), volumes[static_cast<std::size_t>(other)]);
        QCOMPARE(drives->currentIndex(), other);
        emit drives->activated(start);
        QCOMPARE(MainForm->Directory(), dir);
        QCOMPARE(drives->currentIndex(), start);
    }

    void changesSeveralFilesThroughTheRealDialog()
    {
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
        QTest::mouseClick(MainForm->ChangeBitBtn, Qt::LeftButton);
        QVERIFY(driver.Reached());
        QVERIFY(finished.wait());
        QVERIFY(notifier.events.empty());
        const time_t expected = 1714991696;  // 2024-05-06 12:34:56 in Berlin summer time
        QCOMPARE(MTimeOf(PathOf("alpha.txt")), expected);
        QCOMPARE(MTimeOf(PathOf("readme")), expected);
        QCOMPARE(MTimeOf(PathOf("Beta.doc")), time_t(1000000000));
    }

    void oneFileStartsFromItsOwnDate()
    {
        SetMTime(PathOf(kShiftJisName), 1704108897);  // 2024-01-01 12:34:57 in Berlin
        Select({kShiftJisName.c_str()});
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
        QVERIFY(driver.Reached());
        QCOMPARE(seen, (QStringList{"2024", "01", "01", "12", "34", "56"}));
        QCOMPARE(header, QString::fromUtf8((PathOf(kShiftJisName)).c_str()));
        QCOMPARE(MTimeOf(PathOf(kShiftJisName)), time_t(1704108897));  // cancelled: untouched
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
        QVERIFY(MTimeOf(PathOf("alpha.txt")) != 1000000000);
        QCOMPARE(MTimeOf(PathOf("Beta.doc")), time_t(1000000000));
        QCOMPARE(MTimeOf(PathOf("gamma.TXT")), time_t(1000000000));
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

    void closeButtonEndsTheWindowFromKeyboardToo()
    {
        MainForm->BitBtn1->setFocus();
        QTest::keyClick(MainForm->BitBtn1, Qt::Key_Return);
        QVERIFY(!MainForm->isVisible());
    }
};

QTEST_MAIN(MainFormTest)
#include "MainFormTest.moc"

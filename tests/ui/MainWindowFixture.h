#pragma once

#include "core/dates/Clock.h"
#include "core/plans/Platform.h"
#include "tests/ui/ActiveWindow.h"
#include "ui/DateSet.h"
#include "ui/Main.h"
#include "ui/browse/TDirectoryListBox.h"
#include "ui/browse/TFileListBox.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The program's two windows over a test folder of their own, started as the
// program starts them: from the folder as the current one, shown, listed.
class MainWindowFixture {
protected:
    std::string dir;  // the test folder's real path
    TMainForm* MainForm = nullptr;
    TDateSetForm* DateSetForm = nullptr;

    std::string PathOf(const std::string& name) const { return dir + "/" + name; }

    // A file's modification time; {-1, 0} for one that is not there.
    static timespec MTimeOf(const std::string& path)
    {
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0) {
            return {-1, 0};
        }
        return status.st_mtim;
    }

    // A new, empty test folder; the current folder is remembered.
    void MakeFolder()
    {
        temp_ = std::make_unique<QTemporaryDir>();
        QVERIFY(temp_->isValid());
        char resolved[PATH_MAX];
        QVERIFY(::realpath(QFile::encodeName(temp_->path()).constData(), resolved) != nullptr);
        dir = resolved;
        QVERIFY(::getcwd(oldCwd_, sizeof oldCwd_) != nullptr);
    }

    // Both windows in the test folder; beforeShow runs once they exist.
    void OpenWindows(UserNotifier& notifier, Platform& platform, Clock& clock,
                     const std::function<void()>& beforeShow = {})
    {
        QCOMPARE(::chdir(dir.c_str()), 0);
        // Shared without owning: the test's platform outlives every run.
        MainForm = new TMainForm(notifier, std::shared_ptr<Platform>(std::shared_ptr<Platform>(), &platform), clock);
        DateSetForm = new TDateSetForm(notifier, clock, MainForm);
        MainForm->SetDateDialog(DateSetForm);
        if (beforeShow) {
            beforeShow();
        }
        MainForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(MainForm));
        QTRY_COMPARE(MainForm->FileListBox1->Directory(), dir);  // listed right after the window appears
        WaitUntilRead();
    }

    // Both windows closed, back in the old folder, the test folder removed.
    void CloseWindows()
    {
        delete MainForm;
        MainForm = nullptr;
        DateSetForm = nullptr;
        QCOMPARE(::chdir(oldCwd_), 0);
        temp_.reset();
        QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // Folders are read in the background: waits until both lists have their entries.
    void WaitUntilRead() const
    {
        QTRY_VERIFY(!MainForm->DirectoryListBox1->IsReading() && MainForm->FileListBox1->IsListComplete());
    }

    // F5 in the window, as a user reads the folder again, and its entries in.
    void ReadAgain() const
    {
        QVERIFY(MakeActive(MainForm));
        QTest::keyClick(MainForm->FileListBox1, Qt::Key_F5);
        WaitUntilRead();
    }

private:
    std::unique_ptr<QTemporaryDir> temp_;
    char oldCwd_[PATH_MAX] = {};
};

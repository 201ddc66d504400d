#include "ui/browse/BrowsingSession.h"
#include "tests/ui/ReadGate.h"
#include "ui/browse/ListingTimes.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void MakeFile(const std::string& path, time_t when = 0)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY2(fd >= 0, path.c_str());
    ::close(fd);
    if (when != 0) {
        const timespec times[2] = {{when, 0}, {when, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
}

std::vector<std::string> Names(const NameList& list)
{
    return list.ToStrings();
}

// How many of this process's descriptors are open on path.
int HandlesOn(const std::string& path)
{
    int count = 0;
    DIR* fds = ::opendir("/proc/self/fd");
    if (fds == nullptr) {
        return -1;
    }
    while (const dirent* entry = ::readdir(fds)) {
        char target[PATH_MAX];
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
        if (length > 0 && std::string(target, static_cast<std::size_t>(length)) == path) {
            ++count;
        }
    }
    ::closedir(fds);
    return count;
}

}  // namespace

// The browsing session against real folders, with reads that can be held
// like those of a share that stops answering.
class BrowsingSessionTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir* temp = nullptr;
    std::string root;
    std::unique_ptr<ReadGate> gate;
    std::unique_ptr<BrowsingSession> session;

    std::string PathOf(const std::string& name) const { return root + "/" + name; }

    void WaitUntilRead() const { QTRY_VERIFY(!session->IsReading() && session->IsListComplete()); }

    void OpenAndWait(const std::string& folder)
    {
        session->Open({folder});
        WaitUntilRead();
        QCOMPARE(session->Directory(), folder);
    }

private slots:
    void init()
    {
        temp = new QTemporaryDir;
        QVERIFY(temp->isValid());
        char resolved[PATH_MAX];
        QVERIFY(::realpath(QFile::encodeName(temp->path()).constData(), resolved) != nullptr);
        root = resolved;
        // a: the folder left; s: the slow one; b: any other.
        for (const char* folder : {"a", "s", "b", "h"}) {
            QCOMPARE(::mkdir(PathOf(folder).c_str(), 0755), 0);
        }
        QCOMPARE(::mkdir(PathOf("h/deep").c_str(), 0755), 0);
        for (const char* name :
             {"a/a01.txt", "a/a02.txt", "a/a03.doc", "s/s01.txt", "s/s02.doc", "b/b01.txt", "h/h01.txt"}) {
            MakeFile(PathOf(name));
        }
        gate = std::make_unique<ReadGate>();
        session = std::make_unique<BrowsingSession>(gate->Function());
    }

    void cleanup()
    {
        session.reset();
        gate.reset();  // lets any held read go; it finds nobody to answer
        delete temp;
    }

    // A new mask or F5 while a folder is being read reads that folder, never
    // the one the list showed before: the list ends on the tree's folder.
    void aMaskOrRefreshDuringAReadKeepsTheFolderAskedFor_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("mask *.txt") << "*.txt" << QStringList{"s01.txt"};
        QTest::newRow("F5") << QString() << QStringList{"s01.txt", "s02.doc"};
    }

    void aMaskOrRefreshDuringAReadKeepsTheFolderAskedFor()
    {
        QFETCH(QString, mask);
        QFETCH(QStringList, listed);
        OpenAndWait(PathOf("a"));
        gate->Hold(PathOf("s"));
        session->Open({PathOf("s")});
        QTRY_COMPARE(gate->Waiting(PathOf("s")), 1);
        if (mask.isEmpty()) {
            session->Refresh();
        } else {
            session->SetMask(mask.toStdString());
        }
        QVERIFY(!session->IsListComplete());
        QVERIFY(session->Files().Empty());
        gate->Release(PathOf("s"));
        WaitUntilRead();
        QCOMPARE(session->Directory(), PathOf("s"));
        QCOMPARE(session->ListingDirectory(), PathOf("s"));
        std::vector<std::string> expected;
        for (const QString& name : listed) {
            expected.push_back(name.toStdString());
        }
        QCOMPARE(Names(session->Files()), expected);
    }

    // A read that never returns holds up no other read, and the session
    // (as the program at its end) goes without waiting for it.
    void aReadThatNeverReturnsBlocksNothing()
    {
        OpenAndWait(PathOf("a"));
        gate->Hold(PathOf("h"));
        session->Open({PathOf("h")});
        QTRY_COMPARE(gate->Waiting(PathOf("h")), 1);
        OpenAndWait(root);
        // Any other folder still lists, though the read of h is stuck.
        OpenAndWait(PathOf("b"));
        QCOMPARE(Names(session->Files()), std::vector<std::string>{"b01.txt"});
        session->Open({PathOf("h")});
        session.reset();  // returns at once: no read is waited for
        QCOMPARE(gate->Waiting(PathOf("h")), 1);
    }

    // A folder whose read never returns shows in the tree at once, down the
    // path to it, so that the user can go up or elsewhere meanwhile; its
    // parent's read needs nothing from it.
    void aFolderThatNeverAnswersShowsAtOnce_data()
    {
        QTest::addColumn<bool>("dropped");
        QTest::newRow("opened") << false;
        QTest::newRow("dropped") << true;
    }

    void aFolderThatNeverAnswersShowsAtOnce()
    {
        QFETCH(bool, dropped);
        OpenAndWait(PathOf("a"));
        const std::string held = PathOf("h/deep");
        gate->Hold(held);
        if (dropped) {
            session->OpenDropped({held});
        } else {
            session->Open({held, "/"});
        }
        QTRY_COMPARE(session->Directory(), held);
        QVERIFY(session->IsFolderPending());
        QVERIFY(session->Subfolders()->Empty());
        QVERIFY(!session->IsListComplete());
        QTRY_COMPARE(gate->Waiting(held), 1);
        OpenAndWait(PathOf("h"));
        QCOMPARE(Names(*session->Subfolders()), std::vector<std::string>{"deep"});
        QCOMPARE(Names(session->Files()), std::vector<std::string>{"h01.txt"});
    }

    // Asking again for a folder whose read is still out (F5, or going back
    // to it) waits for that read: no second one is left hanging beside it.
    void aSecondReadOfAFolderStillOutJoinsIt()
    {
        OpenAndWait(PathOf("a"));
        gate->Hold(PathOf("h"));
        session->Open({PathOf("h")});
        QTRY_COMPARE(gate->Waiting(PathOf("h")), 1);
        session->Refresh();
        session->Refresh();
        session->Open({PathOf("b")});
        session->Open({PathOf("h")});
        session->Refresh();
        // Reads started before this one have long reached the gate once it is done.
        BrowsingSession other(gate->Function());
        other.Open({PathOf("b")});
        QTRY_VERIFY(!other.IsReading() && other.IsListComplete());
        QCOMPARE(gate->Waiting(PathOf("h")), 1);
        gate->Release(PathOf("h"));
        WaitUntilRead();
        QCOMPARE(session->Directory(), PathOf("h"));
        QCOMPARE(Names(session->Files()), std::vector<std::string>{"h01.txt"});
    }

    // The list's times are read without keeping the folder open: a volume
    // shown can be unmounted while the program waits for the user.
    void theFolderShownIsNotHeldOpenBetweenReads()
    {
        OpenAndWait(PathOf("a"));
        ListingTimes* times = session->Times();
        QVERIFY(times != nullptr);
        times->TimeOf(0);
        QTRY_COMPARE(times->TimeOf(0).state, ListingTimes::State::Known);
        QTRY_COMPARE(HandlesOn(PathOf("a")), 0);
    }

    // F5 or a new mask on a folder that has gone says so, once, and shows
    // the nearest folder that is still there.
    void aFolderThatHasGoneShowsTheNearestOneLeft_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::newRow("F5") << QString();
        QTest::newRow("mask") << "*.txt";
    }

    void aFolderThatHasGoneShowsTheNearestOneLeft()
    {
        QFETCH(QString, mask);
        QCOMPARE(::mkdir(PathOf("g").c_str(), 0755), 0);
        QCOMPARE(::mkdir(PathOf("g/inner").c_str(), 0755), 0);
        OpenAndWait(PathOf("g/inner"));
        QCOMPARE(::rmdir(PathOf("g/inner").c_str()), 0);
        QCOMPARE(::rmdir(PathOf("g").c_str()), 0);
        QSignalSpy failed(session.get(), &BrowsingSession::ReadFailed);
        if (mask.isEmpty()) {
            session->Refresh();
        } else {
            session->SetMask(mask.toStdString());
        }
        QTRY_COMPARE(failed.count(), 1);
        WaitUntilRead();
        QCOMPARE(session->Directory(), root);
        QCOMPARE(session->ListingDirectory(), root);
        const auto failures = failed.at(0).at(0).value<std::vector<FolderFailure>>();
        QCOMPARE(failures.size(), std::size_t(1));
        QCOMPARE(failures[0].directory, PathOf("g/inner"));
        QCOMPARE(failures[0].error, ENOENT);
        QCOMPARE(failures[0].shownInstead, root);
        QCOMPARE(failed.count(), 1);
    }

    void anAnswerNoLongerWantedIsDropped()
    {
        OpenAndWait(PathOf("a"));
        gate->Hold(PathOf("s"));
        session->Open({PathOf("s")});
        QTRY_COMPARE(gate->Waiting(PathOf("s")), 1);
        OpenAndWait(PathOf("b"));
        QSignalSpy read(session.get(), &BrowsingSession::FilesRead);
        gate->Release(PathOf("s"));
        QTRY_COMPARE(gate->Finished(PathOf("s")), 1);
        QCoreApplication::processEvents();  // its answer, were it delivered
        QCOMPARE(read.count(), 0);
        QCOMPARE(session->Directory(), PathOf("b"));
        QCOMPARE(session->ListingDirectory(), PathOf("b"));
    }

    void aFolderThatCannotBeReadIsReportedOnceAndTheTreeStays()
    {
        OpenAndWait(PathOf("a"));
        QSignalSpy failed(session.get(), &BrowsingSession::ReadFailed);
        session->Open({PathOf("gone")});
        QTRY_COMPARE(failed.count(), 1);
        WaitUntilRead();
        QCOMPARE(session->Directory(), PathOf("a"));
        QCOMPARE(session->ListingDirectory(), PathOf("a"));
        QCOMPARE(session->Files().Size(), std::size_t(3));
        QCOMPARE(failed.count(), 1);
    }

    void timesAreReadForTheRowsAskedForAndAnUnreadableOneIsBlank()
    {
        MakeFile(PathOf("a/a01.txt"), 1000000000);
        MakeFile(PathOf("a/a02.txt"), 1200000000);
        QSignalSpy failed(session.get(), &BrowsingSession::ReadFailed);
        OpenAndWait(PathOf("a"));
        QCOMPARE(::unlink(PathOf("a/a02.txt").c_str()), 0);
        ListingTimes* times = session->Times();
        QVERIFY(times != nullptr);
        QCOMPARE(times->TimeOf(0).state, ListingTimes::State::Reading);
        QTRY_COMPARE(times->TimeOf(0).state, ListingTimes::State::Known);
        QCOMPARE(times->TimeOf(0).seconds, std::int64_t(1000000000));
        QCOMPARE(times->TimeOf(1).state, ListingTimes::State::Unreadable);
        QCOMPARE(failed.count(), 0);
    }

    void timesARunSetShowAtOnceForItsFolderOnly()
    {
        OpenAndWait(PathOf("a"));
        QSignalSpy changed(session.get(), &BrowsingSession::TimesChanged);
        const NameList names{"a03.doc", "a01.txt", "elsewhere.txt"};
        const std::vector<FileTime> times{{1500000000, 0}, {1600000000, 5}, {1700000000, 0}};
        session->ApplyTimes(PathOf("b") + "/", names, times);
        QCOMPARE(changed.count(), 0);
        session->ApplyTimes(PathOf("a") + "/", names, times);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(session->Times()->TimeOf(0).seconds, std::int64_t(1600000000));
        QCOMPARE(session->Times()->TimeOf(2).seconds, std::int64_t(1500000000));
        QCOMPARE(session->Times()->TimeOf(0).state, ListingTimes::State::Known);

        // In list order, as a run's names come, with one the list lacks.
        const NameList inOrder{"a01.txt", "a02.txt", "gone.txt", "a03.doc"};
        const std::vector<FileTime> later{{1800000000, 0}, {1800000002, 0}, {1800000004, 0}, {1800000006, 0}};
        session->ApplyTimes(PathOf("a"), inOrder, later);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(session->Times()->TimeOf(0).seconds, std::int64_t(1800000000));
        QCOMPARE(session->Times()->TimeOf(1).seconds, std::int64_t(1800000002));
        QCOMPARE(session->Times()->TimeOf(2).seconds, std::int64_t(1800000006));
    }

    void aDropSelectsExactlyItsFilesWideningTheMask_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QString>("maskAfter");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<bool>("oneFolderNotice");
        QTest::newRow("files the mask shows") << "*.txt" << QStringList{"a/a02.txt", "a/a01.txt"} << "*.txt"
                                              << QStringList{"a01.txt", "a02.txt"} << false;
        QTest::newRow("a file the mask hides")
            << "*.txt" << QStringList{"a/a03.doc", "a/a01.txt"} << "*.*" << QStringList{"a01.txt", "a03.doc"} << false;
        QTest::newRow("a folder") << "*.*" << QStringList{"s"} << "*.*" << QStringList{} << false;
        QTest::newRow("several folders") << "*.*" << QStringList{"b/b01.txt", "a/a01.txt", "s/s01.txt"} << "*.*"
                                         << QStringList{"b01.txt"} << true;
    }

    void aDropSelectsExactlyItsFilesWideningTheMask()
    {
        QFETCH(QString, mask);
        QFETCH(QStringList, dropped);
        QFETCH(QString, maskAfter);
        QFETCH(QStringList, selected);
        QFETCH(bool, oneFolderNotice);
        session->SetMask(mask.toStdString());
        OpenAndWait(root);
        QSignalSpy wanted(session.get(), &BrowsingSession::SelectionWanted);
        QSignalSpy oneFolder(session.get(), &BrowsingSession::DropTookOneFolder);
        std::vector<std::string> paths;
        for (const QString& path : dropped) {
            paths.push_back(PathOf(path.toStdString()));
        }
        session->OpenDropped(paths);
        WaitUntilRead();
        QCOMPARE(session->Directory(), ParentOf(paths.front()) == root ? paths.front() : ParentOf(paths.front()));
        QCOMPARE(session->ListingDirectory(), session->Directory());
        QCOMPARE(QString::fromStdString(session->Mask()), maskAfter);
        QCOMPARE(oneFolder.count(), oneFolderNotice ? 1 : 0);
        if (selected.isEmpty()) {
            QCOMPARE(wanted.count(), 0);
            return;
        }
        QCOMPARE(wanted.count(), 1);
        QStringList got;
        for (const int row : wanted.at(0).at(0).value<std::vector<int>>()) {
            got << QString::fromStdString(std::string(session->Files()[static_cast<std::size_t>(row)]));
        }
        QCOMPARE(got, selected);
    }
};

QTEST_MAIN(BrowsingSessionTest)
#include "BrowsingSessionTest.moc"

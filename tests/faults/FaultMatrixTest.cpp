// The change command with the real POSIX layer on real files, under every
// file-system surprise we could think of. Each case checks the exact
// messages, which files changed and to what, and that nothing else changed.
#include "core/dates/DateDialog.h"
#include "core/names/FileMask.h"
#include "core/plans/ChangeCommand.h"
#include "core/plans/ChangeMessages.h"
#include "core/plans/PreviewJob.h"
#include "core/plans/PreviewRowSink.h"
#include "core/plans/UserNotifier.h"
#include "platform/PosixPlatform.h"
#include "tests/support/FakeDateDialog.h"
#include "tests/support/InlineCommand.h"
#include "tests/support/ListedFolder.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/RunPlan.h"
#include "tests/support/TempDir.h"
#include "tests/support/UndoPlans.h"
#include "tests/support/Unprivileged.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <sched.h>
#include <sstream>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One directory entry as a snapshot sees it. Content is filled in only for regular files, and a
// link's access time stays zero, so neither can make two snapshots differ by accident.
struct EntryState {
    std::string content;
    off_t size = 0;
    timespec atime{};
    timespec mtime{};
    mode_t mode = 0;

    // Field by field because timespec has no comparison of its own. Nanoseconds count, so a time
    // rewritten to the same second but without its fraction is noticed.
    bool operator==(const EntryState& other) const
    {
        return content == other.content && size == other.size && atime.tv_sec == other.atime.tv_sec &&
               atime.tv_nsec == other.atime.tv_nsec && mtime.tv_sec == other.mtime.tv_sec &&
               mtime.tv_nsec == other.mtime.tv_nsec && mode == other.mode;
    }
};

// Reads without moving the access time, which the snapshots compare.
std::string ContentOf(const std::string& path)
{
    std::string content;
    // O_NONBLOCK keeps the open from waiting should the path be a FIFO by now. O_NOATIME is
    // granted only to the file's owner or a privileged process; for others the open fails and the
    // marker below is returned.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOATIME | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return "<unreadable>";
    }
    char buffer[4096];
    ssize_t got = 0;
    // Ends at the end of the file (0) and on a read error (-1) alike, keeping what was read up to
    // then.
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
        content.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return content;
}

// Every entry of a directory (links as links), with contents and times.
std::map<std::string, EntryState> Snapshot(const std::string& directory)
{
    std::map<std::string, EntryState> entries;
    DIR* dir = ::opendir(directory.c_str());
    // A directory that cannot be opened gives an empty map, so a later at() on it throws instead
    // of comparing nothing.
    if (dir == nullptr) {
        return entries;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string path = directory + "/" + name;
        struct stat status {};
        // lstat describes a link itself, not what it points to, so a change of the target does not
        // appear as a change of the link.
        if (::lstat(path.c_str(), &status) != 0) {
            continue;
        }
        EntryState state;
        state.size = status.st_size;
        // Following a link reads it, and the kernel may note that in the
        // link's own access time (relatime); no program can avoid that.
        if (!S_ISLNK(status.st_mode)) {
            state.atime = status.st_atim;
        }
        state.mtime = status.st_mtim;
        state.mode = status.st_mode;
        entries[name] = state;
    }
    ::closedir(dir);
    // A second pass, so that the times of all entries are noted before any file is opened.
    for (auto& [name, state] : entries) {
        // FIFOs, sockets, links and directories keep an empty content; for them times, size and
        // mode are what is compared.
        if (S_ISREG(state.mode)) {
            state.content = ContentOf(directory + "/" + name);
        }
    }
    return entries;
}

// 2001-09-09 01:46:40 UTC, far from the confirmed date and from now, so a time that was set by
// mistake stands out.
const time_t kOld = 1000000000;
// 2024-05-06 12:34:56 in Tokyo (the odd 57 drops to 56), the tests' time zone.
const time_t kConfirmed = 1714966496;

class FaultMatrix : public ::testing::Test {
protected:
    TempDir temp;
    PosixPlatform platform;
    ListedFolder browser;
    FakeDateDialog dialog;
    RecordingNotifier notifier;

    FaultMatrix() { browser.directory = temp.Path(); }

    std::string PathOf(const std::string& name) const { return temp.Path() + "/" + name; }

    // Writes the file's own name into it, so contents mixed up between two files would show. A
    // file with `listed` false exists on disk but is not offered to the command.
    void AddFile(const std::string& name, bool listed = true)
    {
        temp.CreateFile(name, "contents of " + name);
        // Comes after the writing, which would itself move the modification time.
        SetOld(name);
        if (listed) {
            browser.names.push_back(name);
        }
    }

    void SetOld(const std::string& name)
    {
        // Sets the access and the modification time. Not following links matters for a link: its
        // own time is set and its target's is left alone.
        const timespec times[2] = {{kOld, 0}, {kOld, 0}};
        ::utimensat(AT_FDCWD, PathOf(name).c_str(), times, AT_SYMLINK_NOFOLLOW);
    }

    // Runs the command and checks that exactly `changed` got the confirmed
    // time and every other entry stayed exactly as it was.
    // Names in `replaced` are swapped out by the case itself and not compared.
    void RunAndExpect(const std::vector<std::string>& changed, const std::vector<std::string>& events,
                      const std::vector<std::string>& replaced = {})
    {
        // Not const: names that were meant to change are taken out below, and what remains must be
        // untouched.
        auto before = Snapshot(temp.Path());
        // Selected() is evaluated before Change() starts, so whatever a case does through
        // dialog.whileOpen happens after the selection was taken.
        InlineCommand(platform, platform, notifier).Change(browser.Selected(), dialog);
        const auto after = Snapshot(temp.Path());
        // Compares the whole sequence: an extra message, a missing beep or another order fails.
        EXPECT_EQ(notifier.events, events);
        for (const std::string& name : changed) {
            // Stops here if the name is gone, since at() below would throw.
            ASSERT_TRUE(after.count(name)) << name;
            EXPECT_EQ(after.at(name).mtime.tv_sec, kConfirmed) << name;
            EXPECT_EQ(after.at(name).mtime.tv_nsec, 0) << name;
            // Only the modification time may differ.
            EntryState expected = before.at(name);
            expected.mtime = after.at(name).mtime;
            EXPECT_TRUE(after.at(name) == expected) << name;
            before.erase(name);
        }
        for (const auto& [name, state] : before) {
            // Passes over names that no longer exist, for which at() would throw, and those the
            // case swapped itself.
            if (after.count(name) == 0 || std::find(replaced.begin(), replaced.end(), name) != replaced.end()) {
                continue;
            }
            EXPECT_TRUE(after.at(name) == state) << "changed although not chosen: " << name;
        }
    }

    // The message for a single selected file, whose date is read before the dialog. It comes
    // without a beep, and the dialog stays closed.
    std::string ReadOpenFailed(const std::string& name) const
    {
        return "読み込みファイル" + PathOf(name) + "がオープンできません。";
    }
    // The message for a file that cannot be opened for writing once the date is confirmed; the
    // cases expect a "beep" before it. Its half-width letters are part of the exact text.
    std::string WriteOpenFailed(const std::string& name) const { return "ﾌｧｲﾙ" + PathOf(name) + "がｵｰﾌﾟﾝできません。"; }
};

TEST_F(FaultMatrix, AwkwardNamesAreChangedByTheirExactBytes)
{
    // Names are bytes to the file system: anything but a slash or a zero byte may occur. 255 bytes
    // is the usual longest name on Linux file systems.
    const std::vector<std::string> names = {
        "\x93\xfa\x95\x74.txt",  // Shift-JIS
        "bad\xff\xfe utf8",      // not UTF-8 at all
        "two\nlines",           " leading and trailing ", "star*",      "question?", "semi;colon",
        "back\\slash",          std::string(255, 'x'),    "日本語.txt",
    };
    for (const auto& name : names) {
        AddFile(name);
    }
    AddFile("not selected");
    browser.SelectAll();
    // The last file was added after all the names, so this deselects just that one; RunAndExpect
    // then demands that it stays as it was.
    browser.selected.back() = false;
    RunAndExpect(names, {});
}

TEST_F(FaultMatrix, FileGoneBeforeTheDateIsRead)
{
    AddFile("a");
    browser.SelectAll();
    // Removed only after it was listed and selected, so the command still works from the old name.
    ASSERT_EQ(::unlink(PathOf("a").c_str()), 0);
    RunAndExpect({}, {ReadOpenFailed("a")});
    EXPECT_FALSE(dialog.shown);
}

TEST_F(FaultMatrix, FileReplacedByADirectoryBeforeTheDateIsRead)
{
    AddFile("a");
    browser.SelectAll();
    ASSERT_EQ(::unlink(PathOf("a").c_str()), 0);
    // Opening a directory for reading succeeds on POSIX, so a failed open alone would not catch
    // this; the message must come all the same.
    ASSERT_EQ(::mkdir(PathOf("a").c_str(), 0755), 0);
    RunAndExpect({}, {ReadOpenFailed("a")});
    EXPECT_FALSE(dialog.shown);
}

TEST_F(FaultMatrix, FilesGoneOrReplacedWhileTheDialogIsOpen)
{
    struct Case {
        const char* what;
        // Gets the full path of "b" and acts on it while the dialog is open.
        std::function<void(const std::string&)> mischief;
    };
    const Case cases[] = {
        {"deleted", [](const std::string& path) { ::unlink(path.c_str()); }},
        {"renamed", [](const std::string& path) { ::rename(path.c_str(), (path + ".moved").c_str()); }},
        {"replaced by a directory",
         [](const std::string& path) {
             ::unlink(path.c_str());
             ::mkdir(path.c_str(), 0755);
         }},
        {"replaced by a FIFO",
         [](const std::string& path) {
             ::unlink(path.c_str());
             ::mkfifo(path.c_str(), 0644);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the last pass left. "b" may be a file, a FIFO, a folder or gone, so both
        // rmdir and unlink are tried on it and their failures ignored.
        for (const char* name : {"a", "c"}) {
            ::unlink(PathOf(name).c_str());
        }
        ::rmdir(PathOf("b").c_str());
        ::unlink(PathOf("b").c_str());
        // AddFile appends to this list; without clearing it the second pass would select each name
        // twice.
        browser.names.clear();
        notifier.events.clear();
        AddFile("a");
        AddFile("b");
        AddFile("c");
        browser.SelectAll();
        dialog.whileOpen = [&] { c.mischief(PathOf("b")); };
        // "a" is done before "b" fails, and "c" after it is never reached: it is not in the list
        // of changed names, so it must keep its old time.
        RunAndExpect({"a"}, {"beep", WriteOpenFailed("b")}, {"b"});
    }
}

TEST_F(FaultMatrix, AFileLockedByAnotherProcessStopsTheChange)
{
    AddFile("a");
    AddFile("b");
    AddFile("c");
    browser.SelectAll();
    const int holder = ::open(PathOf("b").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    // A flock belongs to the open file, not to the process, so this descriptor blocks a second
    // open of "b" even though the test holds it itself. A read-only descriptor is enough for an
    // exclusive lock.
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    RunAndExpect({"a"}, {"beep", WriteOpenFailed("b")});
    ::close(holder);
}

TEST_F(FaultMatrix, AReadOnlyFileStopsTheChangeForAnUnprivilegedUser)
{
    // Lets the other user reach and use the folder when the test itself runs as root.
    ASSERT_EQ(::chmod(temp.Path().c_str(), 0777), 0);
    AddFile("a");
    AddFile("b");
    AddFile("c");
    for (const char* name : {"a", "b", "c"}) {
        // Setting a chosen time needs ownership, so under root the files go to the user the
        // command will run as. The -1 leaves the group alone.
        ASSERT_EQ(::chown(PathOf(name).c_str(), ::geteuid() == 0 ? kNobodyId : ::geteuid(), -1), 0);
    }
    // The owner could still set this file's time, but cannot open it for writing, and that open is
    // what has to fail.
    ASSERT_EQ(::chmod(PathOf("b").c_str(), 0444), 0);
    browser.SelectAll();
    // Taken after the chown and chmod, so neither counts as a change made by the command.
    const auto before = Snapshot(temp.Path());
    // The command gets a platform and a recorder of its own in here, and the messages are compared
    // inside, so a single bool comes out.
    EXPECT_TRUE(RunUnprivileged([&] {
        RecordingNotifier recorder;
        PosixPlatform unprivileged;
        InlineCommand(unprivileged, unprivileged, recorder).Change(browser.Selected(), dialog);
        return recorder.events == std::vector<std::string>{"beep", WriteOpenFailed("b")};
    }));
    const auto after = Snapshot(temp.Path());
    EXPECT_EQ(after.at("a").mtime.tv_sec, kConfirmed);
    EXPECT_TRUE(after.at("b") == before.at("b"));
    EXPECT_TRUE(after.at("c") == before.at("c"));
}

TEST_F(FaultMatrix, AFileOfSomeoneElseOpensButRefusesTheDate)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to make a file owned by another user";
    }
    ASSERT_EQ(::chmod(temp.Path().c_str(), 0777), 0);
    AddFile("theirs");
    // The write open succeeds for anyone, but a chosen time may be set only by the owner or a
    // privileged process. So the run fails one step later than for a read-only file, with another
    // message and no beep.
    ASSERT_EQ(::chmod(PathOf("theirs").c_str(), 0666), 0);  // writable by all, owned by root
    browser.SelectAll();
    const auto before = Snapshot(temp.Path());
    EXPECT_TRUE(RunUnprivileged([&] {
        RecordingNotifier recorder;
        PosixPlatform unprivileged;
        InlineCommand(unprivileged, unprivileged, recorder).Change(browser.Selected(), dialog);
        return recorder.events == std::vector<std::string>{"日付がｾｯﾄできません。"};
    }));
    EXPECT_TRUE(Snapshot(temp.Path()).at("theirs") == before.at("theirs"));
}

TEST_F(FaultMatrix, AFileOnAReadOnlyMountStopsTheChange)
{
    // Mounts of its own keep the read-only mount away from the machine.
    const PrivateMountsRun run = WithPrivateMounts(temp.Path(), [&] {
        // The files have to exist before the remount; afterwards nothing can be created here.
        AddFile("a");
        AddFile("b");
        // A refused remount says nothing about the command, so it is reported as its own result
        // and becomes a skip, not a failure.
        if (::mount(nullptr, temp.Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            return PrivateMountsRun::CannotMount;
        }
        browser.SelectAll();
        InlineCommand(platform, platform, notifier).Change(browser.Selected(), dialog);
        struct stat status {};
        ::stat(PathOf("a").c_str(), &status);
        // Already the first file fails, so "b" must not be mentioned. The time is read inside the
        // callback, while the mount is still in view.
        const bool ok =
            notifier.events == std::vector<std::string>{"beep", WriteOpenFailed("a")} && status.st_mtim.tv_sec == kOld;
        return ok ? PrivateMountsRun::Passed : PrivateMountsRun::Failed;
    });
    if (run == PrivateMountsRun::CannotMount) {
        GTEST_SKIP() << "this machine does not allow a private mount namespace";
    }
    EXPECT_EQ(run, PrivateMountsRun::Passed);
}

TEST_F(FaultMatrix, SpecialFilesNeverOpenNorBlock)
{
    ASSERT_EQ(::mkfifo(PathOf("fifo.txt").c_str(), 0644), 0);
    // Opening this path reaches a character device, which would open without trouble if only the
    // link's name were looked at.
    ASSERT_EQ(::symlink("/dev/null", PathOf("device.txt").c_str()), 0);
    const int unixSocket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // One byte less than the array, which was zeroed above, so the path always keeps its closing
    // zero.
    PathOf("socket.txt").copy(address.sun_path, sizeof address.sun_path - 1);
    // The bind is what creates the socket's entry in the folder.
    ASSERT_EQ(::bind(unixSocket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::symlink("missing", PathOf("dangling.txt").c_str()), 0);
    // A link to itself: following it fails with ELOOP, while the "dangling" one above fails
    // because its target does not exist.
    ASSERT_EQ(::symlink("loop.txt", PathOf("loop.txt").c_str()), 0);

    for (const char* name : {"fifo.txt", "device.txt", "socket.txt", "dangling.txt", "loop.txt"}) {
        SCOPED_TRACE(name);
        notifier.events.clear();
        // The same dialog serves all passes, so its flag has to be put back before it can prove
        // anything.
        dialog.shown = false;
        browser.names = {name};
        browser.SelectAll();
        RunAndExpect({}, {ReadOpenFailed(name)});  // alone: the date cannot even be read
        EXPECT_FALSE(dialog.shown);

        notifier.events.clear();
        browser.names = {name, name};  // with another selection: the write open fails
        browser.SelectAll();
        RunAndExpect({}, {"beep", WriteOpenFailed(name)});
    }
    ::close(unixSocket);
}

TEST_F(FaultMatrix, ALinkChangesItsTargetNotItself)
{
    AddFile("target", false);
    ASSERT_EQ(::symlink("target", PathOf("link").c_str()), 0);
    // The link's own time is set as well, so that the snapshot at the end can tell whether the
    // link itself was touched.
    SetOld("link");
    browser.names = {"link"};
    browser.SelectAll();
    const auto before = Snapshot(temp.Path());
    // Not through RunAndExpect, which would look for the new date on the selected name; here it
    // belongs on another entry, the target.
    InlineCommand(platform, platform, notifier).Change(browser.Selected(), dialog);
    const auto after = Snapshot(temp.Path());
    EXPECT_TRUE(notifier.events.empty());
    EXPECT_EQ(after.at("target").mtime.tv_sec, kConfirmed);
    EXPECT_TRUE(after.at("link") == before.at("link"));
}

TEST_F(FaultMatrix, ALinkPutInAListedFilesPlaceIsNeverFollowed)
{
    // Outside the listed folder and so in no snapshot of it; its time is checked by hand at the
    // end.
    TempDir elsewhere;
    const std::string secret = elsewhere.CreateFile("passwd", "root:x:0:0::/root:/bin/sh\n");
    const timespec old[2] = {{kOld, 0}, {kOld, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, secret.c_str(), old, 0), 0);
    AddFile("a.txt");
    AddFile("b.txt");
    browser.SelectAll();
    // The link appears after the file was selected. That is the difference from a link that was in
    // the list from the start, which is followed to its target.
    dialog.whileOpen = [&] {
        ASSERT_EQ(::unlink(PathOf("a.txt").c_str()), 0);
        ASSERT_EQ(::symlink(secret.c_str(), PathOf("a.txt").c_str()), 0);
    };
    // This file does not stop the run: it is named in one message at the end, without a beep, and
    // "b.txt" after it still gets its date.
    RunAndExpect({"b.txt"}, {"information: " + std::string(kReplacedSinceHeader) + "\n" + PathOf("a.txt")}, {"a.txt"});
    struct stat status {};
    ASSERT_EQ(::stat(secret.c_str(), &status), 0);
    EXPECT_EQ(status.st_mtim.tv_sec, kOld);
}

TEST_F(FaultMatrix, ConfirmingTheDateAFileHasAlreadyLeavesItExactly)
{
    // The dialog shows 12:34:56 for a file at 12:34:57.123456789 (the
    // two-second step): OK unchanged keeps its exact time.
    AddFile("a.txt");
    AddFile("b.txt");
    // 12:34:57.123456789 lies in the step from 12:34:56 up to 12:34:58, so the dialog's 12:34:56
    // means the same date and nothing is written.
    const timespec within[2] = {{kOld, 0}, {kConfirmed + 1, 123'456'789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, PathOf("a.txt").c_str(), within, 0), 0);
    // 12:34:58 is the first moment of the next step, so the same confirmed date is a real change
    // here.
    const timespec past[2] = {{kOld, 0}, {kConfirmed + 2, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, PathOf("b.txt").c_str(), past, 0), 0);
    browser.SelectAll();
    // "a.txt" is not in the changed list, so its snapshot must match to the nanosecond.
    RunAndExpect({"b.txt"}, {});
    struct stat status {};
    ASSERT_EQ(::stat(PathOf("a.txt").c_str(), &status), 0);
    EXPECT_EQ(status.st_mtim.tv_sec, kConfirmed + 1);
    EXPECT_EQ(status.st_mtim.tv_nsec, 123'456'789);
}

TEST_F(FaultMatrix, ADirectoryDeeperThanPathMaxIsReportedNotMisused)
{
    std::string deep = temp.Path();
    const std::string component(200, 'd');
    // The working directory belongs to the whole process, so it is remembered here and put back
    // before the command runs.
    char oldCwd[PATH_MAX];
    ASSERT_NE(::getcwd(oldCwd, sizeof oldCwd), nullptr);
    ASSERT_EQ(::chdir(temp.Path().c_str()), 0);
    // Each level adds 201 bytes. With a PATH_MAX of 4096 and a start of 20 bytes, 20 levels give
    // 4040 and the 21st gives 4241, which ends the loop.
    while (deep.size() <= PATH_MAX) {
        ASSERT_EQ(::mkdirat(AT_FDCWD, component.c_str(), 0755) == 0 || errno == EEXIST, true) << deep.size();
        // Walk down relative to the current directory, which has no length limit.
        ASSERT_EQ(::chdir(component.c_str()), 0);
        deep += "/" + component;
    }
    {
        // A relative name, since the full path is too long for any open.
        std::ofstream("deep.txt") << "deep";
    }
    ASSERT_EQ(::chdir(oldCwd), 0);
    browser.directory = deep;
    browser.names = {"deep.txt"};
    browser.SelectAll();
    InlineCommand(platform, platform, notifier).Change(browser.Selected(), dialog);
    // The message still carries the whole path, uncut although it is longer than PATH_MAX.
    EXPECT_EQ(notifier.events, std::vector<std::string>{"読み込みファイル" + deep + "/deep.txtがオープンできません。"});
    EXPECT_FALSE(dialog.shown);
}

TEST_F(FaultMatrix, AFilePathLongerThanPathMaxWorksAloneAndInAGroup)
{
    // The folder itself fits in PATH_MAX; folder plus name does not.
    std::string folder = temp.Path();
    const std::string component(200, 'd');
    while (folder.size() < 4000) {
        // The last component is cut to what is left, and the slash comes on top. From 20 bytes, 19
        // full levels give 3839; 161 letters and a slash then make 4001, still under a PATH_MAX of
        // 4096.
        folder += "/" + component.substr(0, std::min<std::size_t>(component.size(), 4000 - folder.size()));
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    }
    const std::vector<std::string> names = {std::string(200, 'a'), std::string(200, 'b')};
    // Names are created relative to this descriptor, because folder plus name would be too long:
    // 4001 + 1 + 200 is 4202.
    const int folderFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folderFd, 0);
    for (const auto& name : names) {
        const int fd = ::openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    ::close(folderFd);
    // Checks the premise: with shorter paths the case would pass without testing anything.
    ASSERT_GT(folder.size() + 1 + names[0].size(), static_cast<std::size_t>(PATH_MAX));
    browser.directory = folder;
    browser.names = names;
    // First one file, whose date is read for the dialog, then both as a group, since the two go
    // different ways through the command.
    for (const auto& selection : {std::vector<int>{0}, std::vector<int>{0, 1}}) {
        browser.selected.assign(2, false);
        for (const int i : selection) {
            browser.selected[static_cast<std::size_t>(i)] = true;
        }
        notifier.events.clear();
        InlineCommand(platform, platform, notifier).Change(browser.Selected(), dialog);
        // The streamed part is evaluated only when the expectation fails, so front() is never
        // called on an empty list.
        EXPECT_TRUE(notifier.events.empty()) << selection.size() << " selected: " << notifier.events.front();
        EXPECT_TRUE(dialog.shown);
    }
}

TEST_F(FaultMatrix, AFileSwappedForAFifoIsNeverOpenedSoItsReaderKeepsWaiting)
{
    AddFile("a");
    AddFile("b");
    browser.SelectAll();
    const std::string fifo = PathOf("b");
    // Stays -1 if the dialog never opened, which the check after the run notices.
    pid_t reader = -1;
    dialog.whileOpen = [&] {
        ::unlink(fifo.c_str());
        ::mkfifo(fifo.c_str(), 0644);
        // The child does nothing but open, read and _exit, so it never runs the parent's cleanup
        // or goes on with the tests.
        reader = ::fork();
        if (reader == 0) {
            // Blocks until a writer comes; tells by its exit code whether
            // that writer wrote (1) or merely opened and closed (0).
            const int fd = ::open(fifo.c_str(), O_RDONLY);
            char byte = 0;
            ::_exit(fd >= 0 && ::read(fd, &byte, 1) == 1 ? 1 : 0);
        }
        // Wait until the reader sleeps in its open.
        for (int i = 0; i < 200; ++i) {
            std::ifstream stat("/proc/" + std::to_string(reader) + "/stat");
            std::string pid, name, state;
            stat >> pid >> name >> state;
            // The third field of the stat line is the process state, and "S" means sleeping.
            if (state == "S") {
                break;
            }
            ::usleep(10000);
        }
    };
    // Any write open of the FIFO, even one closed at once, would release the reader. So the
    // command must find out what "b" is without opening it.
    RunAndExpect({"a"}, {"beep", WriteOpenFailed("b")}, {"b"});
    ASSERT_GT(reader, 0);
    // Only now does a writer come, and it writes: the reader must have waited for it.
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0) << "the reader was released before";
    ASSERT_EQ(::write(writer, "x", 1), 1);
    ::close(writer);
    int status = 0;
    ASSERT_EQ(::waitpid(reader, &status, 0), reader);
    // 1 means the child read the byte written above; 0 would mean that an earlier writer had come
    // and gone without writing.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
}

TEST_F(FaultMatrix, ARemovedDirectoryReportsTheFirstFile)
{
    const std::string gone = temp.Path() + "/gone";
    ASSERT_EQ(::mkdir(gone.c_str(), 0755), 0);
    browser.directory = gone;
    // Two names, so the run gets as far as the write open. It stops at the first file, and "b"
    // gets no message of its own.
    browser.names = {"a", "b"};
    browser.SelectAll();
    ASSERT_EQ(::rmdir(gone.c_str()), 0);
    InlineCommand(platform, platform, notifier).Change(browser.Selected(), dialog);
    EXPECT_EQ(notifier.events, (std::vector<std::string>{"beep", "ﾌｧｲﾙ" + gone + "/aがｵｰﾌﾟﾝできません。"}));
}

// Runs a change and its restore straight on the program's job.
class UndoOnRealFiles : public FaultMatrix {
protected:
    // Builds the plan the dialog would lead to, without a dialog, from the same list and selection
    // the command uses.
    Plan PlanFor(const std::vector<std::string>& names)
    {
        browser.names = names;
        browser.SelectAll();
        Selection selection = browser.Selected();
        // Date in the upper half, time in the lower: 0x645C holds hour 12, minute 34 and 28
        // two-second steps, which is second 56. The step passed along is why the plan treats times
        // within those two seconds as equal.
        return Plan::SetAll(std::move(selection.files), platform.LocalDateToTime(0x58A6645C),
                            kPackedSecondStepNs);  // 2024-05-06 12:34:56
    }

    time_t MtimeOf(const std::string& name) const
    {
        struct stat status {};
        ::stat(PathOf(name).c_str(), &status);
        return status.st_mtim.tv_sec;
    }
};

TEST_F(UndoOnRealFiles, ARestoreGivesBackEveryFileItCanAndKeepsTheRestForLater)
{
    for (const char* name : {"f1", "f2", "f3", "f4", "f5"}) {
        AddFile(name);
    }
    // The undo record in this result is what the restore below works from.
    const RunResult change = RunPlan(PlanFor({"f1", "f2", "f3", "f4", "f5"}), platform);
    ASSERT_FALSE(change.failure);
    // f2 gone, a FIFO in f3's place, f4 a folder.
    ASSERT_EQ(::unlink(PathOf("f2").c_str()), 0);
    ASSERT_EQ(::unlink(PathOf("f3").c_str()), 0);
    ASSERT_EQ(::mkfifo(PathOf("f3").c_str(), 0644), 0);
    ASSERT_EQ(::unlink(PathOf("f4").c_str()), 0);
    ASSERT_EQ(::mkdir(PathOf("f4").c_str(), 0755), 0);

    RunResult restore = RunPlan(Plan::Restore(change.undo), platform);
    EXPECT_FALSE(restore.failure);
    EXPECT_EQ(MtimeOf("f1"), kOld);
    EXPECT_EQ(MtimeOf("f5"), kOld);
    EXPECT_TRUE(restore.changedSince.empty());
    // Skipped files are given by full path and in their order; the record below holds bare names.
    // A file that is gone or no longer a regular file is skipped, not counted as changed since,
    // and does not stop "f5" after it.
    EXPECT_EQ(restore.skipped, (std::vector<std::string>{PathOf("f2"), PathOf("f3"), PathOf("f4")}));
    ASSERT_EQ(restore.undo.Size(), 3u);  // kept for a later Ctrl+Z
    EXPECT_EQ(restore.undo.files[0], "f2");
    EXPECT_EQ(restore.undo.files[2], "f4");

    // f3 comes back: a later Ctrl+Z gives it back and still skips the others.
    ASSERT_EQ(::unlink(PathOf("f3").c_str()), 0);
    temp.CreateFile("f3", "contents of f3");
    // The time the change had left on "f3", so the new file looks to the restore like the one it
    // is to give back.
    const timespec changed[2] = {{kOld, 0}, {kConfirmed, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, PathOf("f3").c_str(), changed, 0), 0);
    // Works from what the last restore kept, so "f1" and "f5" are not touched again and the record
    // shrinks from 3 to 2.
    restore = RunPlan(Plan::Restore(restore.undo), platform);
    EXPECT_EQ(MtimeOf("f3"), kOld);
    EXPECT_EQ(restore.skipped, (std::vector<std::string>{PathOf("f2"), PathOf("f4")}));
    EXPECT_EQ(restore.undo.Size(), 2u);
}

TEST_F(UndoOnRealFiles, TwoNamesOfOneFileAreRestoredWithoutAFalseChangedSince)
{
    AddFile("file");
    ASSERT_EQ(::symlink("file", PathOf("symbolic").c_str()), 0);
    ASSERT_EQ(::link(PathOf("file").c_str(), PathOf("hard").c_str()), 0);
    const RunResult change = RunPlan(PlanFor({"file", "symbolic", "hard"}), platform);
    ASSERT_FALSE(change.failure);
    // All three names count as done although there is one file behind them; only the undo record
    // has to know that they are the same.
    ASSERT_EQ(change.done, 3u);
    // Remembered twice, the first restore would set the old time and the second would then find a
    // time it does not expect.
    EXPECT_EQ(change.undo.Size(), 1u);  // one file, remembered once
    const RunResult restore = RunPlan(Plan::Restore(change.undo), platform);
    EXPECT_FALSE(restore.failure);
    EXPECT_TRUE(restore.changedSince.empty()) << restore.changedSince.front();
    EXPECT_EQ(MtimeOf("file"), kOld);
}

TEST_F(UndoOnRealFiles, ARecordWithTwoNamesOfOneFileRestoresItOnce)
{
    // Where the file system refuses locks, a later name may be opened ahead
    // before the first one was set, and both end up remembered.
    AddFile("file");
    ASSERT_EQ(::link(PathOf("file").c_str(), PathOf("hard").c_str()), 0);
    // Built by hand with both names, to reach that state without a file system that refuses locks.
    ChangeRecord record;
    record.files = FileSet(temp.Path());
    const FileTime old{kOld, 0};
    const FileTime changed{kConfirmed, 0};
    record.Add("file", old, changed, -1, false);
    record.Add("hard", old, changed, -1, false);
    // Puts the file in the state the record describes as changed. Restoring "file" moves the time
    // to the old one, and "hard" must then not be reported for it.
    const timespec times[2] = {{kOld, 0}, {kConfirmed, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, PathOf("file").c_str(), times, 0), 0);
    const RunResult restore = RunPlan(Plan::Restore(record), platform);
    EXPECT_TRUE(restore.changedSince.empty()) << restore.changedSince.front();
    EXPECT_TRUE(restore.skipped.empty());
    // Read through the second name, which shows the same file.
    EXPECT_EQ(MtimeOf("hard"), kOld);
}

// A tree's run over real folders: each folder's last files are still
// closing while the next one's are set.
class TreeRunOnRealFiles : public FaultMatrix {
protected:
    // Reads the whole tree and turns the dates found in the file names into plans, in the way the
    // program's preview would.
    std::vector<Plan> NamePreview()
    {
        PreviewJob job(TreeQuery{temp.Path()}, PreviewWay::NameTime);
        // The job reports its rows as it reads them, but the plans come from the job itself, so
        // the rows are dropped.
        class Unkept final : public PreviewRowSink {
            void RowsRead(std::span<const PreviewRow>) override {}
        } rows;
        UnstoppedRun observer;
        job.Exec(platform, observer, rows);
        EXPECT_TRUE(job.IsComplete());
        return job.ToPlans();
    }

    // Returns the whole time and not just the seconds, since the restore is checked to the
    // nanosecond.
    timespec MtimeOf(const std::string& name) const
    {
        struct stat status {};
        ::stat(PathOf(name).c_str(), &status);
        return status.st_mtim;
    }
};

TEST_F(TreeRunOnRealFiles, TwoNamesOfOneFileInTwoFoldersAreOneFile)
{
    // A backup that links the files it keeps from one day's folder to the next.
    for (const char* folder : {"day1", "day2"}) {
        ASSERT_EQ(::mkdir(PathOf(folder).c_str(), 0755), 0);
        // Gives seconds 00 to 39, padded to two digits so that each name holds a full time. The
        // folder at the end keeps the names apart, and the files are not listed because the
        // preview finds them itself.
        for (int i = 0; i < 40; ++i) {
            AddFile(std::string(folder) + "/IMG_20240203_1234" + (i < 10 ? "0" : "") + std::to_string(i) + "_" +
                        folder + ".jpg",
                    false);
        }
    }
    // Its name sorts after all the 20240203 ones, so it is among the last files of "day1", those
    // that may still be closing when "day2" begins.
    AddFile("day1/IMG_20240506_123456.jpg", false);
    ASSERT_EQ(::link(PathOf("day1/IMG_20240506_123456.jpg").c_str(), PathOf("day2/IMG_20240506_123456.jpg").c_str()),
              0);
    InlineCommand command(platform, platform, notifier);
    const ChangeCommand::Outcome changed = command.Run(NamePreview(), temp.Path());
    EXPECT_EQ(changed.summary, ChangeCommand::Summary::Completed);
    // The second name finds a time that this very run has set; that must not be taken for a change
    // by someone else.
    for (const RunResult& folder : changed.results) {
        EXPECT_TRUE(folder.changedSince.empty()) << folder.changedSince.front();
    }
    const timespec linked = MtimeOf("day2/IMG_20240506_123456.jpg");
    EXPECT_NE(linked.tv_sec, kOld);
    EXPECT_NE(MtimeOf("day2/IMG_20240203_123439_day2.jpg").tv_sec, kOld);
    // Both names carry the same second, 12:34:39, so the two separate files must end up with the
    // same time.
    EXPECT_EQ(MtimeOf("day2/IMG_20240203_123439_day2.jpg").tv_sec, MtimeOf("day1/IMG_20240203_123439_day1.jpg").tv_sec);

    const ChangeCommand::Outcome restored = command.Run(UndoPlans(changed), temp.Path());
    EXPECT_EQ(restored.summary, ChangeCommand::Summary::Restored);
    // The linked file is looked up by its "day1" name here and by its "day2" name above, so one
    // restore has to show under both.
    for (const char* name : {"day1/IMG_20240506_123456.jpg", "day2/IMG_20240203_123439_day2.jpg"}) {
        EXPECT_EQ(MtimeOf(name).tv_sec, kOld) << name;
        EXPECT_EQ(MtimeOf(name).tv_nsec, 0) << name;
    }
}

}  // namespace

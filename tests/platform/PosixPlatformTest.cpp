/*
 * Runs PosixPlatform against real files in a temporary directory and checks the outcome with
 * direct system calls, so a mistake in the platform cannot hide itself. A path goes through a
 * DirectorySession to an OpenedFile, which carries the handle or an error, the file's identity and
 * its times as the open read them. Those times go back into SetModifiedTime, which needs them to
 * keep the access time, and its SetOutcome tells what the file holds afterwards. An open file is
 * locked exclusively, even against this process, so a test must close it before it opens the same
 * file again. The time zone and the descriptor table belong to the whole process, which is why
 * zones are set in a scope and descriptors are counted before and after.
 */
#include "platform/PosixPlatform.h"
#include "core/plans/ScopedFile.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/TempDir.h"
#include "tests/support/Unprivileged.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct stat StatOf(const std::string& path)
{
    // Zeroed first, so a failed stat gives the caller zeros beside the reported failure and not
    // stray memory. It follows symbolic links, so a link gives the times and inode of its target.
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status;
}

std::string ContentOf(const std::string& path)
{
    // This is an ordinary read, which may move the file's access time; the access time test relies
    // on that to probe the volume. A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void SetTimes(const std::string& path, time_t access, time_t modification)
{
    // The system call takes the access time first and the modification time second. Both get zero
    // nanoseconds, so a later nonzero fraction can only come from the code under test.
    const timespec times[2] = {{access, 0}, {modification, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The high half holds the date and the low half the time: 0x58A6 is year 44 after 1980, month 5,
// day 6, and 0x645C is hour 12, minute 34 and 28 two-second steps, which is 56 seconds.
constexpr PackedFileDate kSummerDate = 0x58A6645C;  // 2024-05-06 12:34:56
constexpr PackedFileDate kWinterDate = 0x5821645C;  // 2024-01-01 12:34:56

// Opens a file by its full path the way a run does: its directory, then the name.
OpenedFile OpenPath(Platform& platform, const std::string& path, FileAccess access)
{
    // The slash stays with the directory: "/dev/null" becomes "/dev/" and "null". The path must
    // contain one, because without it npos + 1 wraps to 0 and the directory comes out empty.
    const std::size_t slash = path.rfind('/');
    // The session ends when this function returns, while the returned handle stays open; the
    // caller has to close it.
    const DirectorySession directory(platform, path.substr(0, slash + 1));
    return directory.Open(std::string_view(path).substr(slash + 1), access, LinkRule::Follow);
}

class PosixPlatformTest : public ::testing::Test {
protected:
    TempDir dir;
    PosixPlatform platform;

    // Sets a packed local date the way a change does; the error number.
    int SetDate(const std::string& path, PackedFileDate date)
    {
        // The open comes first because it also reads the times that the set needs to preserve the
        // access time.
        const OpenedFile file = OpenPath(platform, path, FileAccess::ReadWrite);
        EXPECT_TRUE(file.IsOpen()) << path;
        // A packed value that names no real local time has no instant. It is then reported as
        // EINVAL without touching the file, and the handle is still closed below.
        const std::optional<FileTime> time = platform.LocalDateToTime(date);
        const int error = time ? platform.SetModifiedTime(file.handle, *time, file.times).error : EINVAL;
        platform.CloseFile(file.handle);
        return error;
    }
    std::optional<PackedFileDate> DateOf(const std::string& path)
    {
        // The open itself reads the times, so the date can be converted after the handle is
        // closed. The result is empty when the time does not fit the packed format.
        const OpenedFile file = OpenPath(platform, path, FileAccess::Read);
        EXPECT_TRUE(file.IsOpen()) << path;
        platform.CloseFile(file.handle);
        return platform.TimeToLocalDate(file.times.modified);
    }
};

TEST_F(PosixPlatformTest, SetsAndReadsTheLastWriteTimeInLocalTime)
{
    struct Case {
        const char* zone;
        PackedFileDate date;
        time_t expectedEpoch;
    };
    // Each date is tried in two zones, and Berlin in both summer and winter, so a fixed offset
    // cannot pass. Berlin is two hours ahead of UTC for the first row and one hour for the second.
    const Case cases[] = {
        {"Europe/Berlin", kSummerDate, 1714991696},  // 10:34:56 UTC, summer time
        {"Europe/Berlin", kWinterDate, 1704108896},  // 11:34:56 UTC
        {"Asia/Tokyo", kSummerDate, 1714966496},     // 03:34:56 UTC
        {"Asia/Tokyo", kWinterDate, 1704080096},     // 03:34:56 UTC
    };
    const std::string path = dir.CreateFile("file.txt", "unchanged");
    for (const auto& c : cases) {
        ScopedTimeZone zone(c.zone);
        // Resetting both times in each round makes sure the new date comes from this round's set
        // and gives the access time a known value to keep.
        SetTimes(path, 1000000000, 1000000000);
        EXPECT_EQ(SetDate(path, c.date), 0);
        EXPECT_EQ(DateOf(path), c.date) << c.zone;

        const struct stat status = StatOf(path);
        // Reading back through the platform alone would not notice an error that cancels out, such
        // as the same wrong offset in both directions. The raw epoch value does.
        EXPECT_EQ(status.st_mtim.tv_sec, c.expectedEpoch) << c.zone;
        EXPECT_EQ(status.st_mtim.tv_nsec, 0);
        EXPECT_EQ(status.st_atim.tv_sec, 1000000000) << "access time must stay";
    }
    EXPECT_EQ(ContentOf(path), "unchanged");
}

TEST_F(PosixPlatformTest, ReadDateDropsToTheEvenSecondAndFailsOutsideThePackedRange)
{
    // In UTC the local time equals the epoch time, so the limits below can be written as plain
    // instants.
    ScopedTimeZone zone("UTC");
    const std::string path = dir.CreateFile("file.txt");
    struct Case {
        time_t mtime;
        std::optional<PackedFileDate> expected;
    };
    // Seconds are stored halved, so 57 becomes 28 and reads as 56. The other rows stand on either
    // side of the range: the year field counts from 1980 in seven bits and so ends at 1980 + 127 =
    // 2107. The largest value does not fit a signed 32-bit number, hence the cast.
    const Case cases[] = {
        {1714998897, kSummerDate},                               // 12:34:57 UTC
        {315532799, std::nullopt},                               // 1979-12-31 23:59:59
        {315532800, 0x00210000},                                 // 1980-01-01
        {4354819198, static_cast<PackedFileDate>(0xFF9FBF7Du)},  // 2107-12-31 23:59:58
        {4354819200, std::nullopt},                              // 2108-01-01
    };
    for (const auto& c : cases) {
        SetTimes(path, c.mtime, c.mtime);
        EXPECT_EQ(DateOf(path), c.expected) << c.mtime;
    }
}

TEST_F(PosixPlatformTest, ImpossibleDatesHaveNoInstant)
{
    const PackedFileDate february30 = 0x585E0000;  // 2024-02-30
    // Zero has month 0 and day 0, and -1 has all bits set, which gives month 15 and hour 31.
    // February 30 has fields that are each in range and fails only as a whole date.
    for (const PackedFileDate date : {PackedFileDate{0}, february30, PackedFileDate{-1}}) {
        EXPECT_FALSE(platform.LocalDateToTime(date)) << std::hex << date;
    }
    const std::string path = dir.CreateFile("file.txt");
    const OpenedFile file = OpenPath(platform, path, FileAccess::ReadWrite);
    ASSERT_TRUE(file.IsOpen());
    // Nanoseconds must lie from 0 to 999,999,999. These two calls try the first value beyond each
    // end, on a file that is open for writing, so the refusal can only be about the time.
    EXPECT_EQ(platform.SetModifiedTime(file.handle, {0, 1'000'000'000}, file.times).error, EINVAL);
    EXPECT_EQ(platform.SetModifiedTime(file.handle, {0, -1}, file.times).error, EINVAL);
    platform.CloseFile(file.handle);
}

TEST_F(PosixPlatformTest, AFileLockedByAnotherProcessIsInUse)
{
    const std::string path = dir.CreateFile("locked.txt");
    // Two pipes keep the processes in step: the child reports on the first once it has the lock,
    // then waits on the second until the parent has made its attempts.
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // The child opens the file itself, since flock belongs to the open file and not to the
        // process. It leaves through _exit, so it neither returns into the test runner nor runs
        // the destructors of the fixture it copied.
        const int fd = ::open(path.c_str(), O_RDONLY);
        const bool locked = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
        char byte = locked ? 'y' : 'n';
        (void)!::write(ready[1], &byte, 1);
        (void)!::read(release[0], &byte, 1);
        ::_exit(0);
    }
    char byte = 0;
    // Blocks until the child has answered. Without this wait the parent could open the file before
    // the lock is in place.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');

    // Opening for reading must fail as well, because the platform asks for an exclusive lock
    // whatever the access. The error must come at once; a lock call that waited would hang here,
    // as the child is released only after the loop.
    for (const FileAccess access : {FileAccess::Read, FileAccess::ReadWrite}) {
        const OpenedFile file = OpenPath(platform, path, access);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(file.error, EWOULDBLOCK);
    }

    (void)!::write(release[1], "x", 1);
    ::waitpid(child, nullptr, 0);
    for (const int fd : {ready[0], ready[1], release[0], release[1]}) {
        ::close(fd);
    }

    // The child has been waited for by now, so its descriptor is closed and its lock is gone.
    const OpenedFile file = OpenPath(platform, path, FileAccess::ReadWrite);
    EXPECT_TRUE(file.IsOpen()) << "free again once the other process ends";
    platform.CloseFile(file.handle);
}

// A file system that cannot lock at all (NFS emulating flock with byte-range
// locks, some CIFS mounts) answers with its own error; only a lock another
// program holds means in use.
int failedLockErrno = 0;
int FailingLock(int, int)
{
    // Stands in for flock and fails with whatever error the test has chosen. A plain function
    // cannot capture that choice, so it is passed in a global.
    errno = failedLockErrno;
    return -1;
}

TEST_F(PosixPlatformTest, ALockTheFileSystemRefusesForItsOwnReasonsIsNoLock)
{
    const std::string path = dir.CreateFile("file.txt");
    SetTimes(path, 1000000000, 1000000000);
    PosixPlatform refusing(&FailingLock);
    for (const int error : {EBADF, ENOLCK, EOPNOTSUPP, EINVAL}) {
        failedLockErrno = error;
        const OpenedFile file = OpenPath(refusing, path, FileAccess::ReadWrite);
        ASSERT_TRUE(file.IsOpen()) << std::strerror(error);
        // The error number doubles as the nanoseconds, so each round writes a different time. A
        // set that did nothing would leave the previous round's value and fail the check below.
        const SetOutcome set = refusing.SetModifiedTime(file.handle, {1'500'000'000, error}, file.times);
        EXPECT_EQ(set.error, 0);
        refusing.CloseFile(file.handle);
        EXPECT_EQ(StatOf(path).st_mtim.tv_nsec, error);
    }
    // The one error that does mean another holder: through the same failing call, the open is now
    // refused and the error handed on.
    failedLockErrno = EWOULDBLOCK;
    const OpenedFile file = OpenPath(refusing, path, FileAccess::ReadWrite);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.error, EWOULDBLOCK);
}

TEST_F(PosixPlatformTest, OurOwnOpenHoldsTheFileExclusively)
{
    const std::string path = dir.CreateFile("file.txt");
    const OpenedFile first = OpenPath(platform, path, FileAccess::Read);
    ASSERT_TRUE(first.IsOpen());
    // The second open is in the same process and still fails, because flock treats two separate
    // opens as two holders.
    EXPECT_FALSE(OpenPath(platform, path, FileAccess::ReadWrite).IsOpen());
    platform.CloseFile(first.handle);
}

TEST_F(PosixPlatformTest, AReadOnlyFileOpensForReadingOnly)
{
    // Another user has to be able to pass through the directory, or the opens below would fail on
    // it and not on the file's own mode.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const std::string path = dir.CreateFile("readonly.txt");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    // Root may write to a file whatever its mode says, so the check only means something without
    // those rights. The callback's result carries the verdict back.
    EXPECT_TRUE(RunUnprivileged([&] {
        PosixPlatform unprivileged;
        const OpenedFile reading = OpenPath(unprivileged, path, FileAccess::Read);
        if (!reading.IsOpen()) {
            return false;
        }
        unprivileged.CloseFile(reading.handle);
        const OpenedFile writing = OpenPath(unprivileged, path, FileAccess::ReadWrite);
        return !writing.IsOpen() && writing.error == EACCES;
    }));
}

TEST_F(PosixPlatformTest, ReadingThroughAnOpenLeavesTheAccessTime)
{
    // Read long ago: a plain read moves such an access time (relatime
    // moves one older than a day), unless the volume keeps none.
    const timespec times[2] = {{1'111'111'111, 222'333'444}, {1'600'000'000, 987'654'321}};
    const std::string path = dir.CreateFile("photo.jpg", "contents");
    const std::string plain = dir.CreateFile("plain.jpg", "contents");
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, plain.c_str(), times, 0), 0);
    // The second file is a probe: an ordinary read of it shows whether this volume moves access
    // times at all. If it does not, an unchanged time on the first file would prove nothing, so
    // the test is skipped.
    ASSERT_EQ(ContentOf(plain), "contents");
    if (StatOf(plain).st_atim.tv_sec == times[0].tv_sec) {
        GTEST_SKIP() << "reads here move no access time";
    }
    const OpenedFile file = OpenPath(platform, path, FileAccess::Read);
    ASSERT_TRUE(file.IsOpen());
    char bytes[8];
    // Reads through the descriptor behind the platform's handle, so whatever protects the access
    // time must have been set up by the open.
    EXPECT_EQ(::read(PosixPlatform::FileOf(file.handle), bytes, sizeof bytes), 8);
    platform.CloseFile(file.handle);
    const struct stat status = StatOf(path);
    EXPECT_EQ(status.st_atim.tv_sec, times[0].tv_sec);
    EXPECT_EQ(status.st_atim.tv_nsec, times[0].tv_nsec);
    EXPECT_EQ(status.st_mtim.tv_nsec, times[1].tv_nsec);
}

TEST_F(PosixPlatformTest, OnlyRegularFilesOpenAndNothingBlocks)
{
    const std::string fifo = dir.Path() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string subdirectory = dir.Path() + "/sub";
    ASSERT_EQ(::mkdir(subdirectory.c_str(), 0755), 0);
    // Opening a FIFO for reading normally waits for a writer, so a blocking open would hang the
    // test here. /dev/null can be opened both ways by anyone, so only a check of the file type
    // turns it away.
    for (const std::string& path : {fifo, subdirectory, std::string("/dev/null"), dir.Path() + "/missing"}) {
        EXPECT_FALSE(OpenPath(platform, path, FileAccess::Read).IsOpen()) << path;
        EXPECT_FALSE(OpenPath(platform, path, FileAccess::ReadWrite).IsOpen()) << path;
    }
}

TEST_F(PosixPlatformTest, NamesAreOpenedByTheirExactBytesAndOnlyAsOneEntry)
{
    ScopedTimeZone zone("Asia/Tokyo");
    const std::string shiftJis = "\x93\xfa\x95\x74.txt";  // not valid UTF-8
    const std::string path = dir.CreateFile(shiftJis, "sjis");
    EXPECT_EQ(SetDate(path, kSummerDate), 0);
    EXPECT_EQ(DateOf(path), kSummerDate);
    EXPECT_EQ(StatOf(path).st_mtim.tv_sec, 1714966496);

    // A name with a terminator inside would open the file its first part names.
    dir.CreateFile("a");
    const DirectorySession directory(platform, dir.Path());
    // The length is given because a C string would end at the zero byte. The file "a" exists, so a
    // name cut short there would open it and fail this check.
    EXPECT_FALSE(directory.Open(std::string_view("a\0b", 3), FileAccess::Read, LinkRule::Follow).IsOpen());
    EXPECT_FALSE(directory.Open("", FileAccess::Read, LinkRule::Follow).IsOpen());
    EXPECT_EQ(directory.Open(std::string(NAME_MAX + 1, 'x'), FileAccess::Read, LinkRule::Follow).error, ENAMETOOLONG);
}

int OpenDescriptorCount()
{
    int count = 0;
    // F_GETFD fails on a number that is not open, so this counts the open ones below 1024. Only
    // the difference between two counts matters, since the test program has descriptors of its
    // own.
    for (int fd = 0; fd < 1024; ++fd) {
        count += ::fcntl(fd, F_GETFD) != -1 ? 1 : 0;
    }
    return count;
}

TEST_F(PosixPlatformTest, AnOpenTellsWhichFileItReachedAndNothingLeaks)
{
    const std::string target = dir.CreateFile("target");
    ASSERT_EQ(::symlink("target", (dir.Path() + "/symbolic").c_str()), 0);
    ASSERT_EQ(::link(target.c_str(), (dir.Path() + "/hard").c_str()), 0);
    const std::string other = dir.CreateFile("other");
    // Taken before the session exists; the block below ends the session, so its directory
    // descriptor must be gone too when the count is compared.
    const int before = OpenDescriptorCount();
    {
        const DirectorySession directory(platform, dir.Path() + "/");
        const struct stat status = StatOf(target);
        // A file, a symbolic link and a hard link to it all lead to one inode, so they must report
        // the same identity. Each is closed before the next is opened, or the lock would refuse
        // it.
        for (const char* name : {"target", "symbolic", "hard"}) {
            const OpenedFile file = directory.Open(name, FileAccess::ReadWrite, LinkRule::Follow);
            ASSERT_TRUE(file.IsOpen()) << name;
            EXPECT_EQ(file.identity, (FileIdentity{status.st_dev, status.st_ino})) << name;
            EXPECT_EQ(file.times.modified,
                      (FileTime{status.st_mtim.tv_sec, static_cast<std::int32_t>(status.st_mtim.tv_nsec)}));
            platform.CloseFile(file.handle);
        }
        const OpenedFile file = directory.Open("other", FileAccess::Read, LinkRule::Follow);
        EXPECT_NE(file.identity, (FileIdentity{status.st_dev, status.st_ino}));
        platform.CloseFile(file.handle);
        EXPECT_FALSE(directory.Open("missing", FileAccess::Read, LinkRule::Follow).IsOpen());
        // A name listed as a file that has become a link is not followed.
        const OpenedFile swapped = directory.Open("symbolic", FileAccess::ReadWrite, LinkRule::NoFollow);
        EXPECT_FALSE(swapped.IsOpen());
        EXPECT_EQ(swapped.error, ELOOP);
        // The rule against links must not affect a name that is a regular file.
        const OpenedFile plain = directory.Open("target", FileAccess::ReadWrite, LinkRule::NoFollow);
        EXPECT_TRUE(plain.IsOpen());
        platform.CloseFile(plain.handle);
    }
    EXPECT_EQ(OpenDescriptorCount(), before);
    // A directory that cannot be opened makes every open in it fail.
    const DirectorySession gone(platform, "/no/such/directory/");
    const OpenedFile file = gone.Open("target", FileAccess::Read, LinkRule::Follow);
    EXPECT_FALSE(file.IsOpen());
    // The failed session is still alive at this point, so it must hold no descriptor either.
    EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST_F(PosixPlatformTest, ManyOpensAtOnceAnswerAsOneAtATimeAndCloseTogether)
{
    // More names than one batch takes, with every kind of answer among them.
    std::vector<std::string> names;
    for (int i = 0; i < 14; ++i) {
        names.push_back(std::string("f") + std::to_string(i));
        dir.CreateFile(names.back());
    }
    ASSERT_EQ(::symlink("f0", (dir.Path() + "/link").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir.Path() + "/fifo").c_str(), 0644), 0);
    ASSERT_EQ(::mkdir((dir.Path() + "/sub").c_str(), 0755), 0);
    const int holder = ::open((dir.Path() + "/f3").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);  // another open file: in use
    // Five names go in at index 5. f0 to f4 keep their places, so f3 is still index 3, the link
    // becomes index 5 and f5 moves to index 10. The checks below use these positions.
    names.insert(names.begin() + 5, {"link", "fifo", "sub", "missing", std::string(NAME_MAX + 1, 'x')});
    // Three bytes long with a zero at the end; cut at the zero, it would open f1.
    names.push_back(std::string("f1\0", 3));

    const int before = OpenDescriptorCount();
    const DirectorySession directory(platform, dir.Path() + "/");
    std::vector<OpenedFile> alone;
    // The reference answers: each file is closed before the next open, so no name can be blocked
    // by an earlier one in the list.
    for (const std::string& name : names) {
        alone.push_back(directory.Open(name, FileAccess::ReadWrite, LinkRule::Follow));
        if (alone.back().IsOpen()) {
            platform.CloseFile(alone.back().handle);
        }
    }
    // The views point into the strings of names, so that vector must not change from here on.
    const std::vector<std::string_view> views(names.begin(), names.end());
    std::vector<OpenedFile> together(names.size());
    const std::vector<LinkRule> links(names.size(), LinkRule::Follow);
    directory.Open(views, links, FileAccess::ReadWrite, together);
    std::vector<FileHandle> closeLater;
    // The FIFO has no reader: it was never opened.
    EXPECT_EQ(::open((dir.Path() + "/fifo").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC), -1);
    EXPECT_EQ(errno, ENXIO);
    // A second name of a file the batch holds finds it in use: the run lets
    // go of the first and tries again.
    EXPECT_EQ(together[5].error, EWOULDBLOCK);  // link, to f0
    EXPECT_EQ(together[5].identity, together[0].identity);
    // Alone, the link opened because f0 was already closed. In the batch f0 is still held, so the
    // expected answer is changed to in use, with no handle, before the comparison. Identity and
    // times stay as they were, since a refused open still reports them.
    alone[5].error = EWOULDBLOCK;
    alone[5].handle = kInvalidFileHandle;
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(together[i].IsOpen(), alone[i].IsOpen());
        EXPECT_EQ(together[i].error, alone[i].error);
        EXPECT_EQ(together[i].identity, alone[i].identity);
        EXPECT_EQ(together[i].times, alone[i].times);
        if (together[i].IsOpen()) {
            closeLater.push_back(together[i].handle);
        }
    }
    EXPECT_EQ(together[3].error, EWOULDBLOCK);  // f3, held by another open
    platform.CloseFiles(closeLater);
    EXPECT_EQ(OpenDescriptorCount(), before + 1);  // the directory's own
    ::close(holder);
}

TEST_F(PosixPlatformTest, FilesBeyondWhatOneCloseTakesAllClose)
{
    std::vector<std::string> names;
    // All 300 files are held at once, and their descriptors stay well within the 1024 that the
    // count looks at.
    for (int i = 0; i < 300; ++i) {
        names.push_back("f" + std::to_string(i));
        dir.CreateFile(names.back());
    }
    const int before = OpenDescriptorCount();
    {
        const DirectorySession directory(platform, dir.Path() + "/");
        const std::vector<std::string_view> views(names.begin(), names.end());
        const std::vector<LinkRule> links(names.size(), LinkRule::NoFollow);
        std::vector<OpenedFile> opened(names.size());
        directory.Open(views, links, FileAccess::ReadWrite, opened);
        std::vector<FileHandle> handles;
        for (const OpenedFile& file : opened) {
            ASSERT_TRUE(file.IsOpen());
            handles.push_back(file.handle);
        }
        platform.CloseFiles(handles);
    }
    EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST_F(PosixPlatformTest, EachConversionFollowsTheTimeZoneOfTheMoment)
{
    // Nothing is kept between two runs: the time zone may change in between.
    const struct {
        const char* zone;
        time_t expected;
    } runs[] = {{"Europe/Berlin", 1714991696}, {"Asia/Tokyo", 1714966496}};
    // Both zones are used one after the other in one process with the same platform object. Berlin
    // is at UTC+2 and Tokyo at UTC+9 on that date, so the results differ by 7 hours, or 25,200
    // seconds; a remembered offset would show in the second round.
    for (const auto& run : runs) {
        ScopedTimeZone zone(run.zone);
        EXPECT_EQ(platform.LocalDateToTime(kSummerDate), (FileTime{run.expected, 0})) << run.zone;
    }
}

TEST_F(PosixPlatformTest, ExactTimesAreReadAndSetToTheNanosecondLeavingAccessAlone)
{
    const std::string path = dir.CreateFile("file", "contents");
    const timespec times[2] = {{1'111'111'111, 222'333'444}, {1'600'000'000, 987'654'321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    const OpenedFile file = OpenPath(platform, path, FileAccess::ReadWrite);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.times.modified, (FileTime{1'600'000'000, 987'654'321}));
    EXPECT_EQ(file.times.accessed, (FileTime{1'111'111'111, 222'333'444}));
    // The nanoseconds count forward even before the epoch, so this is one nanosecond after the
    // start of 1969-12-31 UTC.
    const SetOutcome set = platform.SetModifiedTime(file.handle, {-86'400, 1}, file.times);  // before the epoch too
    EXPECT_EQ(set.error, 0);
    EXPECT_EQ(set.readBack.modified, (FileTime{-86'400, 1}));
    EXPECT_EQ(set.readBack.accessed, (FileTime{1'111'111'111, 222'333'444}));
    platform.CloseFile(file.handle);
    const struct stat status = StatOf(path);
    EXPECT_EQ(status.st_mtim.tv_sec, -86'400);
    EXPECT_EQ(status.st_mtim.tv_nsec, 1);
    EXPECT_EQ(status.st_atim.tv_sec, 1'111'111'111);
    EXPECT_EQ(status.st_atim.tv_nsec, 222'333'444);
    EXPECT_EQ(ContentOf(path), "contents");
}

TEST_F(PosixPlatformTest, AnAccessTimeTheSetMovedIsPutBack)
{
    // As sshfs does: the access time moves with the set. Here another
    // program reads the file between the open and the set.
    const std::string path = dir.CreateFile("file", "contents");
    const timespec times[2] = {{1'111'111'111, 222'333'444}, {1'600'000'000, 987'654'321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    const OpenedFile file = OpenPath(platform, path, FileAccess::ReadWrite);
    ASSERT_TRUE(file.IsOpen());
    // UTIME_OMIT leaves the modification time alone, so only the access time moves. This must come
    // after the open, so that file.times still holds the earlier one.
    const timespec moved[2] = {{1'222'222'222, 0}, {0, UTIME_OMIT}};
    ASSERT_EQ(::futimens(PosixPlatform::FileOf(file.handle), moved), 0);
    const SetOutcome set = platform.SetModifiedTime(file.handle, {1'700'000'000, 5}, file.times);
    platform.CloseFile(file.handle);
    EXPECT_EQ(set.error, 0);
    // The access time must be the one the open read, 1'111'111'111, and not the 1'222'222'222
    // found at the set. The read-back must describe the file after that correction.
    EXPECT_EQ(set.readBack.accessed, (FileTime{1'111'111'111, 222'333'444}));
    EXPECT_EQ(StatOf(path).st_atim.tv_sec, 1'111'111'111);
    EXPECT_EQ(StatOf(path).st_mtim.tv_nsec, 5);
}

TEST_F(PosixPlatformTest, NowIsTheLocalClock)
{
    ScopedTimeZone zone("Asia/Tokyo");
    const time_t before = ::time(nullptr);
    const DateTime now = platform.Now();
    std::tm local{};
    ::localtime_r(&before, &local);
    // The C library counts years from 1900 and months from 0, so 2024 in May is stored as 124 and
    // 4, while DateTime holds the ordinary numbers.
    EXPECT_EQ(now.year, local.tm_year + 1900);
    EXPECT_EQ(now.month, local.tm_mon + 1);
    EXPECT_EQ(now.day, local.tm_mday);
    EXPECT_EQ(now.hour, local.tm_hour);
    EXPECT_GE(now.millisecond, 0);
    EXPECT_LE(now.millisecond, 999);
}

}  // namespace

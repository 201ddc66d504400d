#include "platform/PosixPlatform.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/TempDir.h"
#include "tests/support/Unprivileged.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct stat StatOf(const std::string& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status;
}

std::string ContentOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void SetTimes(const std::string& path, time_t access, time_t modification)
{
    const timespec times[2] = {{access, 0}, {modification, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

constexpr PackedFileDate kSummerDate = 0x58A6645C;  // 2024-05-06 12:34:56
constexpr PackedFileDate kWinterDate = 0x5821645C;  // 2024-01-01 12:34:56

class PosixPlatformTest : public ::testing::Test {
protected:
    TempDir dir;
    PosixPlatform platform;
};

TEST_F(PosixPlatformTest, SetsAndReadsTheLastWriteTimeInLocalTime)
{
    struct Case {
        const char* zone;
        PackedFileDate date;
        time_t expectedEpoch;
    };
    const Case cases[] = {
        {"Europe/Berlin", kSummerDate, 1714991696},  // 10:34:56 UTC, summer time
        {"Europe/Berlin", kWinterDate, 1704108896},  // 11:34:56 UTC
        {"Asia/Tokyo", kSummerDate, 1714966496},     // 03:34:56 UTC
        {"Asia/Tokyo", kWinterDate, 1704080096},     // 03:34:56 UTC
    };
    const std::string path = dir.CreateFile("file.txt", "unchanged");
    for (const auto& c : cases) {
        ScopedTimeZone zone(c.zone);
        SetTimes(path, 1000000000, 1000000000);

        const FileHandle handle = platform.OpenForReadingAndWriting(path);
        ASSERT_GE(handle, 0);
        EXPECT_EQ(platform.FileSetDate(handle, c.date), 0);
        EXPECT_EQ(platform.FileGetDate(handle), c.date) << c.zone;
        platform.FileClose(handle);

        const struct stat status = StatOf(path);
        EXPECT_EQ(status.st_mtim.tv_sec, c.expectedEpoch) << c.zone;
        EXPECT_EQ(status.st_mtim.tv_nsec, 0);
        EXPECT_EQ(status.st_atim.tv_sec, 1000000000) << "access time must stay";
    }
    EXPECT_EQ(ContentOf(path), "unchanged");
}

TEST_F(PosixPlatformTest, ReadDateDropsToTheEvenSecondAndFailsOutsideThePackedRange)
{
    ScopedTimeZone zone("UTC");
    const std::string path = dir.CreateFile("file.txt");
    struct Case {
        time_t mtime;
        PackedFileDate expected;
    };
    const Case cases[] = {
        {1714998897, kSummerDate},                               // 12:34:57 UTC
        {315532799, kFileDateError},                             // 1979-12-31 23:59:59
        {315532800, 0x00210000},                                 // 1980-01-01
        {4354819198, static_cast<PackedFileDate>(0xFF9FBF7Du)},  // 2107-12-31 23:59:58
        {4354819200, kFileDateError},                            // 2108-01-01
    };
    for (const auto& c : cases) {
        SetTimes(path, c.mtime, c.mtime);
        const FileHandle handle = platform.OpenForReading(path);
        ASSERT_GE(handle, 0);
        EXPECT_EQ(platform.FileGetDate(handle), c.expected) << c.mtime;
        platform.FileClose(handle);
    }
}

TEST_F(PosixPlatformTest, ImpossibleDatesFailWithoutTouchingTheFile)
{
    const std::string path = dir.CreateFile("file.txt");
    SetTimes(path, 1000000000, 1000000000);
    const FileHandle handle = platform.OpenForReadingAndWriting(path);
    ASSERT_GE(handle, 0);
    const PackedFileDate february30 = 0x585E0000;  // 2024-02-30
    for (const PackedFileDate date : {kNoFileDate, february30, PackedFileDate{-1}}) {
        EXPECT_EQ(platform.FileSetDate(handle, date), EINVAL) << std::hex << date;
    }
    platform.FileClose(handle);
    EXPECT_EQ(StatOf(path).st_mtim.tv_sec, 1000000000);
}

TEST_F(PosixPlatformTest, AFileLockedByAnotherProcessIsInUse)
{
    const std::string path = dir.CreateFile("locked.txt");
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        const bool locked = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
        char byte = locked ? 'y' : 'n';
        (void)!::write(ready[1], &byte, 1);
        (void)!::read(release[0], &byte, 1);
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');

    EXPECT_EQ(platform.OpenForReading(path), kInvalidFileHandle);
    EXPECT_EQ(platform.OpenForReadingAndWriting(path), kInvalidFileHandle);

    (void)!::write(release[1], "x", 1);
    ::waitpid(child, nullptr, 0);
    for (const int fd : {ready[0], ready[1], release[0], release[1]}) {
        ::close(fd);
    }

    const FileHandle handle = platform.OpenForReadingAndWriting(path);
    EXPECT_GE(handle, 0) << "free again once the other process ends";
    platform.FileClose(handle);
}

TEST_F(PosixPlatformTest, OurOwnOpenHoldsTheFileExclusively)
{
    const std::string path = dir.CreateFile("file.txt");
    const FileHandle first = platform.OpenForReading(path);
    ASSERT_GE(first, 0);
    EXPECT_EQ(platform.OpenForReadingAndWriting(path), kInvalidFileHandle);
    platform.FileClose(first);
}

TEST_F(PosixPlatformTest, AReadOnlyFileOpensForReadingOnly)
{
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const std::string path = dir.CreateFile("readonly.txt");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_TRUE(RunUnprivileged([&] {
        PosixPlatform unprivileged;
        const FileHandle reading = unprivileged.OpenForReading(path);
        if (reading < 0) {
            return false;
        }
        unprivileged.FileClose(reading);
        return unprivileged.OpenForReadingAndWriting(path) == kInvalidFileHandle && errno == EACCES;
    }));
}

TEST_F(PosixPlatformTest, OnlyRegularFilesOpenAndNothingBlocks)
{
    const std::string fifo = dir.Path() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    for (const std::string& path : {fifo, dir.Path(), std::string("/dev/null"), dir.Path() + "/missing"}) {
        EXPECT_EQ(platform.OpenForReading(path), kInvalidFileHandle) << path;
        EXPECT_EQ(platform.OpenForReadingAndWriting(path), kInvalidFileHandle) << path;
    }
}

TEST_F(PosixPlatformTest, NamesAreOpenedByTheirExactBytes)
{
    ScopedTimeZone zone("Asia/Tokyo");
    const std::string shiftJis = "\x93\xfa\x95\x74.txt";  // not valid UTF-8
    const std::string path = dir.CreateFile(shiftJis, "sjis");
    const FileHandle handle = platform.OpenForReadingAndWriting(path);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(platform.FileSetDate(handle, kSummerDate), 0);
    EXPECT_EQ(platform.FileGetDate(handle), kSummerDate);
    platform.FileClose(handle);
    EXPECT_EQ(StatOf(path).st_mtim.tv_sec, 1714966496);
}

int OpenDescriptorCount()
{
    int count = 0;
    for (int fd = 0; fd < 1024; ++fd) {
        count += ::fcntl(fd, F_GETFD) != -1 ? 1 : 0;
    }
    return count;
}

TEST_F(PosixPlatformTest, FilesOfAnEnteredDirectoryOpenAsUsualAndNothingLeaks)
{
    const std::string inside = dir.CreateFile("inside.txt");
    const std::string sub = dir.Path() + "/sub";
    ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
    const std::string deeper = sub + "/deeper.txt";
    std::ofstream(deeper) << "x";
    const int before = OpenDescriptorCount();
    {
        const ScopedDirectory entered(platform, dir.Path() + "/");
        for (const std::string& path : {inside, deeper}) {
            const FileHandle handle = platform.OpenForReadingAndWriting(path);
            ASSERT_GE(handle, 0) << path;
            EXPECT_EQ(platform.FileSetDate(handle, kWinterDate), 0);
            EXPECT_EQ(platform.FileSetDate(handle, kSummerDate), 0);  // a new date is converted anew
            EXPECT_EQ(platform.FileGetDate(handle), kSummerDate);
            platform.FileClose(handle);
        }
        EXPECT_EQ(platform.OpenForReading(dir.Path() + "/missing"), kInvalidFileHandle);
    }
    EXPECT_EQ(OpenDescriptorCount(), before);
    platform.EnterDirectory("/no/such/directory/");
    const FileHandle handle = platform.OpenForReading(inside);  // falls back to the full path
    EXPECT_GE(handle, 0);
    platform.FileClose(handle);
    platform.LeaveDirectory();
    EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST_F(PosixPlatformTest, EachDirectoryScopeConvertsItsDatesAnew)
{
    // The conversion kept for one run must not outlive it: the time zone may
    // change between two runs of the same date.
    const std::string path = dir.CreateFile("file");
    const struct {
        const char* zone;
        time_t expected;
    } runs[] = {{"Europe/Berlin", 1714991696}, {"Asia/Tokyo", 1714966496}};
    for (const auto& run : runs) {
        ScopedTimeZone zone(run.zone);
        const ScopedDirectory entered(platform, dir.Path() + "/");
        const FileHandle handle = platform.OpenForReadingAndWriting(path);
        ASSERT_GE(handle, 0);
        EXPECT_EQ(platform.FileSetDate(handle, kSummerDate), 0);
        platform.FileClose(handle);
        EXPECT_EQ(StatOf(path).st_mtim.tv_sec, run.expected) << run.zone;
    }
}

TEST_F(PosixPlatformTest, ExactTimesAreReadAndSetToTheNanosecondLeavingAccessAlone)
{
    const std::string path = dir.CreateFile("file", "contents");
    const timespec times[2] = {{1'111'111'111, 222'333'444}, {1'600'000'000, 987'654'321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    const FileHandle handle = platform.OpenForReadingAndWriting(path);
    ASSERT_GE(handle, 0);
    FileTime time;
    ASSERT_TRUE(platform.FileGetTime(handle, time));
    EXPECT_EQ(time, (FileTime{1'600'000'000, 987'654'321}));
    EXPECT_EQ(platform.FileSetTime(handle, {-86'400, 1}), 0);  // before the epoch is a time too
    EXPECT_EQ(platform.FileSetTime(handle, {0, 1'000'000'000}), EINVAL);
    platform.FileClose(handle);
    const struct stat status = StatOf(path);
    EXPECT_EQ(status.st_mtim.tv_sec, -86'400);
    EXPECT_EQ(status.st_mtim.tv_nsec, 1);
    EXPECT_EQ(status.st_atim.tv_sec, 1'111'111'111);
    EXPECT_EQ(status.st_atim.tv_nsec, 222'333'444);
    EXPECT_EQ(ContentOf(path), "contents");
}

TEST_F(PosixPlatformTest, NowIsTheLocalClock)
{
    ScopedTimeZone zone("Asia/Tokyo");
    const time_t before = ::time(nullptr);
    const DateTime now = platform.Now();
    std::tm local{};
    ::localtime_r(&before, &local);
    EXPECT_EQ(now.year, local.tm_year + 1900);
    EXPECT_EQ(now.month, local.tm_mon + 1);
    EXPECT_EQ(now.day, local.tm_mday);
    EXPECT_EQ(now.hour, local.tm_hour);
    EXPECT_GE(now.millisecond, 0);
    EXPECT_LE(now.millisecond, 999);
}

}  // namespace

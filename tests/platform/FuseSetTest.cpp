// The POSIX layer on a FUSE share (tests/support/with-loopfs.sh): a share
// that takes dates, and one that answers "done" to a set of the last-write
// time alone and changes nothing, as any libfuse2 high-level file system
// does that does not declare it understands "leave the access time". The
// harness tells which one is mounted; without it every case skips.
#include "core/dates/PackedFileDate.h"
#include "core/plans/ScopedFile.h"
#include "platform/PosixPlatform.h"
#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr time_t kOldTime = 1000000000;  // 2001-09-09
const DateTime kNewDate{2024, 5, 6, 12, 34, 56};
// kNewDate in Tokyo, the time zone these tests run in.
const time_t kNewTime = 1714966496;

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

class FuseSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        source_ = Environment("LOOPFS_SOURCE");
        mount_ = Environment("LOOPFS_MOUNT");
        if (source_.empty() || mount_.empty()) {
            GTEST_SKIP() << "no FUSE share: run through tests/support/with-loopfs.sh";
        }
    }

    // A file made on the source side with both times at kOldTime; its path
    // on the share.
    std::string MakeOldFile(const std::string& name)
    {
        const std::string path = source_ + "/" + name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0) << path;
        EXPECT_EQ(::write(fd, "content", 7), 7);
        const timespec times[2] = {{kOldTime, 0}, {kOldTime, 0}};
        EXPECT_EQ(::futimens(fd, times), 0);
        ::close(fd);
        return mount_ + "/" + name;
    }

    // Both views: what the program sees through the share and what the
    // share's storage really holds.
    void ExpectTimes(const std::string& name, time_t modification, time_t access)
    {
        for (const std::string& path : {mount_ + "/" + name, source_ + "/" + name}) {
            struct stat status {};
            ASSERT_EQ(::stat(path.c_str(), &status), 0) << path;
            EXPECT_EQ(status.st_mtim.tv_sec, modification) << path;
            EXPECT_EQ(status.st_mtim.tv_nsec, 0) << path;
            EXPECT_EQ(status.st_atim.tv_sec, access) << path << ": the access time must stay";
        }
    }

    // Opens a file of the share as a run does; EXPECTs it opens.
    OpenedFile Open(const std::string& name, FileAccess access = FileAccess::ReadWrite)
    {
        const DirectorySession directory(platform_, mount_);
        OpenedFile file = directory.Open(name, access, LinkRule::Follow);
        EXPECT_TRUE(file.IsOpen()) << name;
        return file;
    }
    // Sets the last-write time as a run does; the error number.
    int Set(const std::string& name, const FileTime& time)
    {
        const OpenedFile file = Open(name);
        const int error = platform_.SetModifiedTime(file.handle, time, file.times).error;
        platform_.CloseFile(file.handle);
        return error;
    }
    FileTime NewTime() { return *platform_.LocalDateToTime(*PackFileDate(kNewDate)); }

    ScopedTimeZone zone_{"Asia/Tokyo"};
    PosixPlatform platform_;
    std::string source_;
    std::string mount_;
};

// The cases that need one kind of share skip on the other.
template <const char* kMode> class ShareInMode : public FuseSetTest {
protected:
    void SetUp() override
    {
        FuseSetTest::SetUp();
        if (!IsSkipped() && Environment("LOOPFS_MODE") != kMode) {
            GTEST_SKIP() << "needs a share mounted in mode " << kMode;
        }
    }
};

constexpr char kHonest[] = "honest";
constexpr char kDropMtimeOnly[] = "drop-mtime-only";
using HonestShare = ShareInMode<kHonest>;
using IgnoringShare = ShareInMode<kDropMtimeOnly>;
using AnyShare = FuseSetTest;

TEST_F(HonestShare, TakesTheDate)
{
    MakeOldFile("honest.txt");
    EXPECT_EQ(Set("honest.txt", NewTime()), 0);
    ExpectTimes("honest.txt", kNewTime, kOldTime);
}

// As the FUSE FAT and exFAT drivers do: a set without the access time
// answers success and changes nothing. Both are given then, the access time
// as the open read it.
TEST_F(IgnoringShare, ASetIgnoredWithoutTheAccessTimeIsMadeWithIt)
{
    MakeOldFile("ignored.txt");
    EXPECT_EQ(Set("ignored.txt", NewTime()), 0);
    ExpectTimes("ignored.txt", kNewTime, kOldTime);
}

TEST_F(IgnoringShare, TheDateAFileAlreadyHasIsNoFailure)
{
    MakeOldFile("same.txt");
    const timespec times[2] = {{kOldTime, 0}, {kNewTime, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (source_ + "/same.txt").c_str(), times, 0), 0);
    EXPECT_EQ(Set("same.txt", NewTime()), 0) << "the file holds exactly the time asked for";
    ExpectTimes("same.txt", kNewTime, kOldTime);
}

// A restore to a time in the same second as the file's own: only the
// nanoseconds tell whether the share carried the set out.
TEST_F(HonestShare, TakesAnExactTime)
{
    MakeOldFile("exact.txt");
    EXPECT_EQ(Set("exact.txt", {kOldTime, 123456789}), 0);

    struct stat status {};
    ASSERT_EQ(::stat((source_ + "/exact.txt").c_str(), &status), 0);
    EXPECT_EQ(status.st_mtim.tv_sec, kOldTime);
    EXPECT_EQ(status.st_mtim.tv_nsec, 123456789);
}

TEST_F(IgnoringShare, AnExactTimeIgnoredWithoutTheAccessTimeIsMadeWithIt)
{
    MakeOldFile("inexact.txt");
    const OpenedFile file = Open("inexact.txt");
    const SetOutcome set = platform_.SetModifiedTime(file.handle, {kOldTime, 123456789}, file.times);
    platform_.CloseFile(file.handle);
    EXPECT_EQ(set.error, 0);
    ASSERT_TRUE(set.readBackKnown);
    EXPECT_EQ(set.readBack.modified, (FileTime{kOldTime, 123456789}));
    EXPECT_EQ(set.readBack.accessed.seconds, kOldTime);
}

TEST_F(AnyShare, TheExclusiveOpenHolds)
{
    // The share declares no lock operations, so the kernel keeps flock locally.
    MakeOldFile("locked.txt");
    const OpenedFile first = Open("locked.txt");
    const DirectorySession directory(platform_, mount_);
    EXPECT_FALSE(directory.Open("locked.txt", FileAccess::Read, LinkRule::Follow).IsOpen())
        << "a second opener must find the file in use";
    platform_.CloseFile(first.handle);

    const OpenedFile again = Open("locked.txt", FileAccess::Read);
    platform_.CloseFile(again.handle);
}

}  // namespace

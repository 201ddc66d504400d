// A change and its restore on an sshfs share (tests/support/with-sshfs.sh):
// SFTP sets both times at once and the client fills the one left out with
// "now", so the access time on the server must be put back with every set.
// Without the harness every case skips.
#include "core/dates/PackedFileDate.h"
#include "platform/PosixPlatform.h"
#include "tests/support/RunPlan.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Far from each other and from the present, so a swapped pair or an access time filled in with
// "now" can't pass for the right value.
constexpr time_t kAccessed = 1'100'000'000;  // 2004-11-09
constexpr time_t kModified = 1'200'000'000;  // 2008-01-10

// An unset variable comes back as an empty string, because a std::string can't be built from a
// null pointer; the test skips on either.
std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

struct stat ServerSide(const std::string& path)
{
    // Zeroed first, since a failed EXPECT_EQ doesn't end the function and status is returned even
    // when stat fails.
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status;
}

TEST(Sshfs, AChangeAndItsRestoreLeaveTheAccessTimeOnTheServer)
{
    const std::string source = Environment("SSHFS_SOURCE");
    const std::string mount = Environment("SSHFS_MOUNT");
    if (source.empty() || mount.empty()) {
        GTEST_SKIP() << "no sshfs share: run through tests/support/with-sshfs.sh";
    }
    // The plan reaches the files through the mount, while the test makes and checks them in the
    // source folder, so the checks don't go through the sshfs client.
    FileSet files(mount);
    for (int i = 0; i < 20; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        const std::string path = source + "/" + name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << path;
        // futimens takes the access time first, then the modified time. Adding i gives each file
        // its own pair: file 3 gets 1'100'000'003 and 1'200'000'003, so times put back on the
        // wrong file show up.
        const timespec times[2] = {{kAccessed + i, 0}, {kModified + i, 0}};
        ASSERT_EQ(::futimens(fd, times), 0);
        ::close(fd);
        files.Add(name, false);
    }
    PosixPlatform platform;
    // The second is even because a packed date counts seconds in twos; 56 is kept exactly.
    const FileTime newTime = *platform.LocalDateToTime(*PackFileDate({2024, 5, 6, 12, 34, 56, 0}, kLastSettableYear));

    const RunResult change = RunPlan(Plan::SetAll(std::move(files), newTime, kPackedSecondStepNs), platform);
    // Asserted rather than expected: the restore below is built from this run's undo.
    ASSERT_FALSE(change.failure) << change.failure->message;
    ASSERT_EQ(change.done, 20u);
    for (int i = 0; i < 20; ++i) {
        const struct stat status = ServerSide(source + "/f" + std::to_string(i) + ".txt");
        EXPECT_EQ(status.st_mtim.tv_sec, newTime.seconds) << i;
        EXPECT_EQ(status.st_atim.tv_sec, kAccessed + i) << i << ": the access time must stay";
    }

    const RunResult restore = RunPlan(Plan::Restore(change.undo), platform);
    EXPECT_FALSE(restore.failure);
    EXPECT_TRUE(restore.changedSince.empty());
    EXPECT_TRUE(restore.skipped.empty());
    for (int i = 0; i < 20; ++i) {
        const struct stat status = ServerSide(source + "/f" + std::to_string(i) + ".txt");
        EXPECT_EQ(status.st_mtim.tv_sec, kModified + i) << i;
        EXPECT_EQ(status.st_atim.tv_sec, kAccessed + i) << i << ": the access time must stay";
    }
}

}  // namespace

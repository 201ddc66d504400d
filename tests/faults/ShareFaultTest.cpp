// The change command on a slow FUSE share (tests/support/with-loopfs.sh,
// 5 ms a call, calls served at once), where files are opened far ahead of
// the one being set: a file another program holds locked still stops the
// run exactly there, and a FIFO put in a file's place ahead of it is never
// opened. Without the harness every case skips.
#include "core/dates/DateDialog.h"
#include "core/plans/ChangeCommand.h"
#include "platform/PosixPlatform.h"
#include "tests/support/InlineCommand.h"
#include "tests/support/ListedFolder.h"
#include "tests/support/RecordingNotifier.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr time_t kOld = 1000000000;

class ConfirmingDialog final : public DateDialog {
public:
    void SetHeaderText(const std::string&) override {}
    void SetFieldText(DateField, const std::string&) override {}
    int ShowModal() override { return kModalResultOk; }
    std::string DateTimeText() const override { return "2024/05/06 12:34:56"; }
};

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string Numbered(int i)
{
    char name[16];
    std::snprintf(name, sizeof name, "f%04d", i);
    return name;
}

time_t MtimeOf(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mtim.tv_sec : -1;
}

// Waits until a process sleeps (in a blocking open, here).
void WaitUntilAsleep(pid_t pid)
{
    for (int i = 0; i < 500; ++i) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string ignored, name, state;
        stat >> ignored >> name >> state;
        if (state == "S") {
            return;
        }
        ::usleep(10000);
    }
}

TEST(ShareFaults, ALockedFileStopsTheRunThereAndAFifoAheadIsNeverOpened)
{
    const std::string source = Environment("LOOPFS_SOURCE");
    const std::string mount = Environment("LOOPFS_MOUNT");
    if (source.empty() || mount.empty()) {
        GTEST_SKIP() << "no FUSE share: run through tests/support/with-loopfs.sh";
    }
    constexpr int kFiles = 1000;
    ListedFolder browser;
    browser.directory = mount;
    for (int i = 1; i <= kFiles; ++i) {
        const std::string path = source + "/" + Numbered(i);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << path;
        const timespec times[2] = {{kOld, 0}, {kOld, 0}};
        ASSERT_EQ(::futimens(fd, times), 0);
        ::close(fd);
        browser.names.push_back(Numbered(i));
    }
    browser.SelectAll();
    // A FIFO in f0510's place, with a reader waiting on it through the share.
    const std::string fifo = Numbered(510);
    ASSERT_EQ(::unlink((source + "/" + fifo).c_str()), 0);
    ASSERT_EQ(::mkfifo((source + "/" + fifo).c_str(), 0644), 0);
    const pid_t reader = ::fork();
    if (reader == 0) {
        // Tells by its exit code whether a writer wrote (1) or merely opened (0).
        const int fd = ::open((mount + "/" + fifo).c_str(), O_RDONLY);
        char byte = 0;
        ::_exit(fd >= 0 && ::read(fd, &byte, 1) == 1 ? 1 : 0);
    }
    WaitUntilAsleep(reader);
    // Another program holds f0500 locked, through the share as we see it.
    const int holder = ::open((mount + "/" + Numbered(500)).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    PosixPlatform platform;
    ConfirmingDialog dialog;
    RecordingNotifier notifier;
    InlineCommand(platform, platform, notifier).Change(browser.Selected(), dialog);
    ::close(holder);

    EXPECT_EQ(notifier.events, (std::vector<std::string>{"beep", "ﾌｧｲﾙ" + mount + "/f0500がｵｰﾌﾟﾝできません。"}));
    int changed = 0;
    for (int i = 1; i <= kFiles; ++i) {
        if (i == 510) {
            continue;
        }
        const time_t mtime = MtimeOf(source + "/" + Numbered(i));
        if (i < 500) {
            changed += mtime != kOld ? 1 : 0;
        } else {
            EXPECT_EQ(mtime, kOld) << Numbered(i) << " changed after the failure";
        }
    }
    EXPECT_EQ(changed, 499);

    // Only now does a writer come, and it writes: the reader must have waited for it.
    const int writer = ::open((mount + "/" + fifo).c_str(), O_WRONLY | O_NONBLOCK);
    int status = 0;
    if (writer < 0) {
        ::kill(reader, SIGKILL);
        ::waitpid(reader, &status, 0);
        FAIL() << "the FIFO's reader was released before the writer came";
    }
    EXPECT_EQ(::write(writer, "x", 1), 1);
    ::close(writer);
    ASSERT_EQ(::waitpid(reader, &status, 0), reader);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "the FIFO was opened";
}

}  // namespace

// The walk of a folder tree on real folders: links, FIFOs, folders it may
// not read and volumes mounted inside the tree.
#include "core/plans/TreeWalk.h"
#include "platform/PosixPlatform.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/TempDir.h"
#include "tests/support/TreeLines.h"
#include "tests/support/Unprivileged.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The reasons a folder was not read, compared to the letter: a folder's line gives one after "!"
// in place of its files.
constexpr const char* kNoAccess = "アクセス権がないため読み込めません";
constexpr const char* kOtherVolume = "別のドライブのため含めません";
constexpr const char* kReachedAlready = "同じフォルダをすでに含めています";

// Runs one walk to its end on the calling thread, with a stop that is never set. A walk that did
// not complete gives "(stopped)", which matches none of the lists expected below. The root's own
// line has an empty path, hence ": a.jpg".
std::vector<std::string> Walked(Platform& platform, const std::string& root, bool hiddenFolders = false)
{
    const std::atomic<bool> stop{false};
    TreeWalk walk(root, "*.*", hiddenFolders);
    walk.Exec(platform, stop);
    return walk.Complete() ? TreeLines(walk.TakeTree()) : std::vector<std::string>{"(stopped)"};
}

// GoogleTest builds a new fixture for each test, so every test starts with a folder of its own.
class TreeWalkOnDisk : public ::testing::Test {
protected:
    // Makes one level only, so a parent must be made before its child. A failed ASSERT here leaves
    // this helper, not the test that called it.
    void MakeFolder(const std::string& below) { ASSERT_EQ(::mkdir(PathOf(below).c_str(), 0755), 0) << below; }
    std::string PathOf(const std::string& below) const { return dir.Path() + "/" + below; }

    TempDir dir;
    PosixPlatform platform;
};

TEST_F(TreeWalkOnDisk, FollowsNoLinkAndOpensNothingButFolders)
{
    dir.CreateFile("a.jpg");
    dir.CreateFile(".hidden.jpg");
    MakeFolder("sub");
    dir.CreateFile("sub/b.jpg");
    MakeFolder(".dot");
    dir.CreateFile(".dot/c.jpg");
    // A link to the folder above would loop if followed; links to a file,
    // a FIFO and a socket are not files to list, and a FIFO opened would block.
    ASSERT_EQ(::symlink("..", PathOf("sub/up").c_str()), 0);
    ASSERT_EQ(::symlink("../a.jpg", PathOf("sub/to-file.jpg").c_str()), 0);
    ASSERT_EQ(::mkfifo(PathOf("sub/fifo.jpg").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("fifo.jpg", PathOf("sub/to-fifo.jpg").c_str()), 0);
    const int unixSocket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = PathOf("sub/sock.jpg");
    // The size must be strictly smaller: copy() writes no terminating zero, so the last one comes
    // from the zeroed address.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(unixSocket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    // The links, the FIFO and the socket all have names ending in .jpg, so only their kind can
    // keep them out. .hidden.jpg stays out of both walks; the flag adds hidden folders, not hidden
    // files.
    EXPECT_EQ(Walked(platform, dir.Path()), (std::vector<std::string>{": a.jpg", "sub/: b.jpg"}));
    EXPECT_EQ(Walked(platform, dir.Path(), true), (std::vector<std::string>{": a.jpg", ".dot/: c.jpg", "sub/: b.jpg"}));
    ::close(unixSocket);

    // The folder chosen may be reached through a link, as its path says;
    // a folder below it never is.
    ASSERT_EQ(::symlink(dir.Path().c_str(), PathOf("sub/to-root").c_str()), 0);
    const std::atomic<bool> stop{false};
    const FolderEntries below = platform.ReadFolderEntries(PathOf("sub/to-root"), FolderRead{false, 0}, stop);
    // Opening a link without following it may report ELOOP, or ENOTDIR where a directory is also
    // demanded.
    EXPECT_TRUE(below.error == ENOTDIR || below.error == ELOOP) << below.error;
    EXPECT_TRUE(below.files.Empty());
    // The same link is followed when it is the root, yet left out when met again inside sub, so
    // the lines equal those of the first walk.
    EXPECT_EQ(Walked(platform, PathOf("sub/to-root")), (std::vector<std::string>{": a.jpg", "sub/: b.jpg"}));
}

TEST_F(TreeWalkOnDisk, AFolderItMayNotReadIsKeptWithItsReason)
{
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    MakeFolder("a");
    dir.CreateFile("a/1.jpg");
    MakeFolder("locked");
    dir.CreateFile("locked/2.jpg");
    // Mode 0 does not hold back root, so the walk below has to run without privileges to be
    // refused.
    ASSERT_EQ(::chmod(PathOf("locked").c_str(), 0), 0);
    MakeFolder("z");
    dir.CreateFile("z/3.jpg");
    EXPECT_TRUE(RunUnprivileged([&] {
        PosixPlatform unprivileged;
        return Walked(unprivileged, dir.Path()) ==
               std::vector<std::string>{":", "a/: 1.jpg", std::string("locked/: !") + kNoAccess, "z/: 3.jpg"};
    }));
}

TEST_F(TreeWalkOnDisk, EntersNoOtherVolumeAndNoFolderTwice)
{
    dir.CreateFile("a.jpg");
    MakeFolder("card");
    MakeFolder("sub");
    MakeFolder("sub/loop");
    // A tmpfs on card; the tree bound inside itself on sub/loop.
    const PrivateMountsRun run = WithPrivateMounts(PathOf("card"), [&] {
        // The bound folder has the same device and inode as the root, so a check for another
        // volume would not catch it; it has to be known as a folder already reached.
        if (::mount(dir.Path().c_str(), PathOf("sub/loop").c_str(), nullptr, MS_BIND, nullptr) != 0) {
            return PrivateMountsRun::CannotMount;
        }
        // The tmpfs is already mounted, so this file lies on it and would be listed if the walk
        // entered card.
        dir.CreateFile("card/on-card.jpg");
        const std::vector<std::string> lines = Walked(platform, dir.Path());
        const bool ok = lines == std::vector<std::string>{": a.jpg", std::string("card/: !") + kOtherVolume,
                                                          "sub/:", std::string("sub/loop/: !") + kReachedAlready};
        // This runs in a forked child, where a failed expectation would not reach the parent's
        // results; the lines go to stderr and the verdict goes back as the return value.
        for (const std::string& line : ok ? std::vector<std::string>{} : lines) {
            std::fprintf(stderr, "walked %s\n", line.c_str());
        }
        ::umount2(PathOf("sub/loop").c_str(), MNT_DETACH);
        return ok ? PrivateMountsRun::Passed : PrivateMountsRun::Failed;
    });
    if (run == PrivateMountsRun::CannotMount) {
        GTEST_SKIP() << "this machine does not allow a private mount namespace";
    }
    EXPECT_EQ(run, PrivateMountsRun::Passed);
}

}  // namespace

// The walk of a folder tree on real folders: links, FIFOs, folders it may
// not read and volumes mounted inside the tree.
#include "core/plans/TreeWalk.h"
#include "platform/PosixPlatform.h"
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

constexpr const char* kNoAccess = "このフォルダは読み込めません（アクセス権がありません）";
constexpr const char* kOtherVolume = "別のドライブのため含めません";
constexpr const char* kReachedAlready = "同じフォルダをすでに含めています";

std::vector<std::string> Walked(Platform& platform, const std::string& root, bool hiddenFolders = false)
{
    const std::atomic<bool> stop{false};
    TreeWalk walk(root, "*.*", hiddenFolders);
    walk.Exec(platform, stop);
    return walk.Complete() ? TreeLines(walk.TakeTree()) : std::vector<std::string>{"(stopped)"};
}

class TreeWalkOnDisk : public ::testing::Test {
protected:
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
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(unixSocket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    EXPECT_EQ(Walked(platform, dir.Path()), (std::vector<std::string>{": a.jpg", "sub/: b.jpg"}));
    EXPECT_EQ(Walked(platform, dir.Path(), true), (std::vector<std::string>{": a.jpg", ".dot/: c.jpg", "sub/: b.jpg"}));
    ::close(unixSocket);

    // The folder chosen may be reached through a link, as its path says;
    // a folder below it never is.
    ASSERT_EQ(::symlink(dir.Path().c_str(), PathOf("sub/to-root").c_str()), 0);
    const std::atomic<bool> stop{false};
    const FolderEntries below = platform.ReadFolderEntries(PathOf("sub/to-root"), FolderRead{false, 0}, stop);
    EXPECT_TRUE(below.error == ENOTDIR || below.error == ELOOP) << below.error;
    EXPECT_TRUE(below.files.Empty());
    EXPECT_EQ(Walked(platform, PathOf("sub/to-root")), (std::vector<std::string>{": a.jpg", "sub/: b.jpg"}));
}

TEST_F(TreeWalkOnDisk, AFolderItMayNotReadIsKeptWithItsReason)
{
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    MakeFolder("a");
    dir.CreateFile("a/1.jpg");
    MakeFolder("locked");
    dir.CreateFile("locked/2.jpg");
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
    // In a mount namespace of a child's own, so that nothing mounted here
    // is seen outside; unmounted before it ends all the same.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", PathOf("card").c_str(), "tmpfs", 0, "size=1m") != 0) {
            ::_exit(77);
        }
        bool ok = false;
        if (::mount(dir.Path().c_str(), PathOf("sub/loop").c_str(), nullptr, MS_BIND, nullptr) == 0) {
            dir.CreateFile("card/on-card.jpg");
            const std::vector<std::string> lines = Walked(platform, dir.Path());
            ok = lines == std::vector<std::string>{": a.jpg", std::string("card/: !") + kOtherVolume,
                                                   "sub/:", std::string("sub/loop/: !") + kReachedAlready};
            for (const std::string& line : ok ? std::vector<std::string>{} : lines) {
                std::fprintf(stderr, "walked %s\n", line.c_str());
            }
            ::umount2(PathOf("sub/loop").c_str(), MNT_DETACH);
        }
        ::umount2(PathOf("card").c_str(), MNT_DETACH);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "this machine does not allow a private mount namespace";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace

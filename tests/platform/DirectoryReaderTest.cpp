#include "platform/DirectoryReader.h"
#include "platform/MountTable.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> SortedNames(const NameList& names)
{
    return Sorted(names.ToStrings());
}

TEST(ReadDirectory, SortsEntriesIntoFilesAndDirectoriesFollowingLinks)
{
    TempDir dir;
    const std::string shiftJis = "\x93\xfa\x95\x74.txt";
    const std::string withNewline = "two\nlines";
    for (const std::string& name : {std::string("plain"), std::string(".hidden"), shiftJis, withNewline,
                                    std::string(" spaced "), std::string(255, 'n')}) {
        dir.CreateFile(name);
    }
    ASSERT_EQ(::mkdir((dir.Path() + "/sub").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo((dir.Path() + "/fifo").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("plain", (dir.Path() + "/to-file").c_str()), 0);
    ASSERT_EQ(::symlink("sub", (dir.Path() + "/to-dir").c_str()), 0);
    ASSERT_EQ(::symlink("missing", (dir.Path() + "/dangling").c_str()), 0);
    ASSERT_EQ(::symlink("loop", (dir.Path() + "/loop").c_str()), 0);

    const int unixSocket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir.Path() + "/sock";
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(unixSocket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const DirectoryListing both = ReadDirectory(dir.Path(), DirectoryContent::Both);
    ::close(unixSocket);
    EXPECT_EQ(both.error, 0);
    EXPECT_EQ(SortedNames(both.files),
              Sorted({"plain", ".hidden", shiftJis, withNewline, " spaced ", std::string(255, 'n'), "to-file"}));
    EXPECT_EQ(SortedNames(both.directories), Sorted({"sub", "to-dir"}));

    EXPECT_TRUE(ReadDirectory(dir.Path(), DirectoryContent::Files).directories.Empty());
    EXPECT_TRUE(ReadDirectory(dir.Path(), DirectoryContent::Directories).files.Empty());
}

TEST(ReadDirectory, StopsWhenAskedTo)
{
    TempDir dir;
    dir.CreateFile("a");
    std::stop_source stop;
    stop.request_stop();
    const DirectoryListing listing = ReadDirectory(dir.Path(), DirectoryContent::Both, stop.get_token());
    EXPECT_EQ(listing.error, ECANCELED);
    EXPECT_TRUE(listing.files.Empty());
}

TEST(ReadDirectory, ReportsWhyADirectoryCannotBeRead)
{
    TempDir dir;
    const std::string file = dir.CreateFile("file");
    EXPECT_EQ(ReadDirectory(dir.Path() + "/missing", DirectoryContent::Both).error, ENOENT);
    EXPECT_EQ(ReadDirectory(file, DirectoryContent::Both).error, ENOTDIR);
}

TEST(MountTable, ParsesMountInfoAndKeepsTheVolumesAUserWorksWith)
{
    const char* text = "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
                       "28 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                       "30 28 0:24 / /dev/shm rw - tmpfs tmpfs rw\n"
                       "31 28 8:17 / /media/user/USB\\040STICK rw shared:5 master:1 - vfat /dev/sdb1 rw\n"
                       "32 28 0:40 / /mnt/share rw - nfs4 server:/export rw\n"
                       "33 28 0:41 / /run/user/1000 rw - tmpfs tmpfs rw\n"
                       "34 28 0:42 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
                       "35 28 0:43 / /home/user/remote rw - fuse.sshfs host:/ rw\n"
                       "36 28 8:2 / /home rw - ext4 /dev/sda2 rw\n"
                       "garbage line\n";
    const std::vector<MountPoint> mounts = ParseMountInfo(text);
    ASSERT_EQ(mounts.size(), 9u);
    EXPECT_EQ(mounts[3].path, "/media/user/USB STICK");
    EXPECT_EQ(mounts[3].type, "vfat");
    EXPECT_EQ(mounts[3].source, "/dev/sdb1");

    std::vector<std::string> paths;
    for (const MountPoint& volume : UserVolumes(mounts)) {
        paths.push_back(volume.path);
    }
    EXPECT_EQ(paths,
              (std::vector<std::string>{"/", "/home", "/home/user/remote", "/media/user/USB STICK", "/mnt/share"}));
}

TEST(MountTable, PathsAtOrBelowADirectory)
{
    EXPECT_TRUE(IsAtOrBelow("/home", "/home"));
    EXPECT_TRUE(IsAtOrBelow("/home/user/a", "/home"));
    EXPECT_FALSE(IsAtOrBelow("/home2", "/home"));  // a name that only starts the same
    EXPECT_FALSE(IsAtOrBelow("/", "/home"));
    EXPECT_TRUE(IsAtOrBelow("/anything", "/"));
    EXPECT_TRUE(IsAtOrBelow("/", "/"));
}

TEST(MountTable, TheRootIsAlwaysAVolume)
{
    const std::vector<MountPoint> volumes = UserVolumes(ReadMountTable());
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes.front().path, "/");
}

}  // namespace

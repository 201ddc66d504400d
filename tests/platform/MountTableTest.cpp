#include "platform/MountTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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

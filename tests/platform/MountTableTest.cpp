/*
 * Checks how the text of a Linux mount table becomes the short list of volumes offered to a user.
 * ParseMountInfo turns each well-formed line into a MountPoint, and UserVolumes then picks from
 * those by home folder and current folder and returns them in path order. The tests feed both with
 * fixed text, so the results do not depend on the machine, except for one test that reads the real
 * table and claims no more than the root. The table-driven part runs one desktop's mounts through
 * several pairs of home and current folder and compares whole lists, so a volume too many fails as
 * surely as one too few.
 */
#include "platform/MountTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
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
    // Ten lines go in and nine come out: the malformed last one is dropped without spoiling the
    // rest.
    ASSERT_EQ(mounts.size(), 9u);
    // The kernel writes a space in a path as octal \040, which must be decoded. This line also has
    // two optional fields before the lone dash, where others have one or none, so the type and
    // source have to be found from the dash and not by a fixed column.
    EXPECT_EQ(mounts[3].path, "/media/user/USB STICK");
    EXPECT_EQ(mounts[3].type, "vfat");
    EXPECT_EQ(mounts[3].source, "/dev/sdb1");

    std::vector<std::string> paths;
    for (const MountPoint& volume : UserVolumes(mounts, "/home/user", "")) {
        paths.push_back(volume.path);
    }
    // The order is by path, not by table: /home comes last in the text but second here. The proc,
    // cgroup2 and both tmpfs mounts are gone, while the network ones, nfs4 and fuse.sshfs, stay.
    EXPECT_EQ(paths,
              (std::vector<std::string>{"/", "/home", "/home/user/remote", "/media/user/USB STICK", "/mnt/share"}));
}

TEST(MountTable, PathsAtOrBelowADirectory)
{
    EXPECT_TRUE(IsAtOrBelow("/home", "/home"));
    EXPECT_TRUE(IsAtOrBelow("/home/user/a", "/home"));
    EXPECT_FALSE(IsAtOrBelow("/home2", "/home"));  // a name that only starts the same
    EXPECT_FALSE(IsAtOrBelow("/", "/home"));
    // The root already ends in a slash, so it is the one directory where adding another before
    // comparing would match nothing.
    EXPECT_TRUE(IsAtOrBelow("/anything", "/"));
    EXPECT_TRUE(IsAtOrBelow("/", "/"));
}

TEST(MountTable, TheRootIsAlwaysAVolume)
{
    // This is the real table of the machine running the test, with neither a home nor a current
    // folder given.
    const std::vector<MountPoint> volumes = UserVolumes(ReadMountTable(), "", "");
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes.front().path, "/");
}

// A desktop's mount table in a container, with the system's own mounts.
constexpr const char* kDesktopMounts = "20 1 0:30 / / rw - overlay overlay rw,lowerdir=/a:/b\n"
                                       "21 20 0:21 / /proc rw - proc proc rw\n"
                                       "22 20 0:22 / /sys rw - sysfs sysfs rw\n"
                                       "23 20 0:23 / /dev rw - devtmpfs udev rw\n"
                                       "24 23 0:24 / /dev/shm rw - tmpfs tmpfs rw\n"
                                       "25 20 8:1 / /boot rw - ext4 /dev/sda1 rw\n"
                                       "26 25 8:2 / /boot/efi rw - vfat /dev/sda2 rw\n"
                                       "27 20 8:3 / /home rw - ext4 /dev/sda3 rw\n"
                                       "28 20 8:4 / /var rw - ext4 /dev/sda4 rw\n"
                                       "29 28 0:40 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw\n"
                                       "30 20 7:1 / /snap/core/123 ro - squashfs /dev/loop1 ro\n"
                                       "31 20 0:25 / /run rw - tmpfs tmpfs rw\n"
                                       "32 31 0:26 / /run/user/1000 rw - tmpfs tmpfs rw\n"
                                       "33 32 0:27 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
                                       "34 31 8:33 / /run/media/user/DISK rw - ext4 /dev/sdc1 rw\n"
                                       "35 20 8:17 / /media/user/USB\\040STICK rw - vfat /dev/sdb1 rw\n"
                                       "36 20 0:41 / /mnt/share rw - nfs4 server:/export rw\n"
                                       "37 20 8:49 / /mnt/backup rw - ext4 /dev/sdd1 rw\n"
                                       "38 27 0:42 / /home/user/remote rw - fuse.sshfs host:/ rw\n"
                                       "39 20 0:43 / /srv/nas rw - cifs //nas/share rw\n"
                                       "40 20 0:44 / /tmp rw - tmpfs tmpfs rw\n"
                                       "41 40 0:45 / /tmp/fdc-loop rw - fuse loopfs rw\n"
                                       "42 20 8:65 / /data rw - ext4 /dev/sde1 rw\n"
                                       "43 20 0:46 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
                                       "44 28 8:81 / /var/home/user/Photos rw - ext4 /dev/sdf1 rw\n"
                                       "45 20 8:97 / /usr/local rw - ext4 /dev/sdg1 rw\n";

// One row of the table: home and current go to UserVolumes as they are, and an empty current means
// no folder is chosen yet. The expected paths must be in sorted order, since whole lists are
// compared.
struct VolumesCase {
    const char* what;
    const char* home;
    const char* current;
    std::vector<std::string> expected;
};

class UserVolumesTable : public testing::TestWithParam<VolumesCase> {};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// VolumesCase. Failures then show the description of the row.
void PrintTo(const VolumesCase& c, std::ostream* out)
{
    *out << c.what;
}

// What is listed for the home /home/user wherever the current folder is. The file system type
// alone does not decide: /data and /usr/local are both ext4 disks in the table, yet only /data is
// here.
const std::vector<std::string> kShown = {"/",
                                         "/data",
                                         "/home",
                                         "/home/user/remote",
                                         "/media/user/USB STICK",
                                         "/mnt/backup",
                                         "/mnt/share",
                                         "/run/media/user/DISK",
                                         "/srv/nas"};

// Sorting after the merge puts each extra where UserVolumes would return it: "/tmp/fdc-loop" lands
// behind "/srv/nas", at the very end.
std::vector<std::string> ShownWith(std::vector<std::string> extra)
{
    extra.insert(extra.end(), kShown.begin(), kShown.end());
    std::sort(extra.begin(), extra.end());
    return extra;
}

TEST_P(UserVolumesTable, ShowsWhatADesktopUserWorksWith)
{
    const VolumesCase& c = GetParam();
    std::vector<std::string> paths;
    for (const MountPoint& volume : UserVolumes(ParseMountInfo(kDesktopMounts), c.home, c.current)) {
        paths.push_back(volume.path);
    }
    EXPECT_EQ(paths, c.expected) << c.what;
}

// A current folder adds just the mount that holds it: /boot/efi appears without /boot, and
// /tmp/fdc-loop without /tmp. For /etc that mount is the root, which is listed already. In the
// last row the home folder brings in /var, which holds it, and the Photos disk mounted below it.
// Test names may hold only letters, digits and underscores, so rows are named by index, Case0 to
// Case6, and not by their descriptions.
INSTANTIATE_TEST_SUITE_P(
    DesktopMounts, UserVolumesTable,
    testing::Values(VolumesCase{"in the home folder", "/home/user", "/home/user/Documents", kShown},
                    VolumesCase{"nowhere yet", "/home/user", "", kShown},
                    VolumesCase{"in a tool's mount below /tmp", "/home/user", "/tmp/fdc-loop/sub",
                                ShownWith({"/tmp/fdc-loop"})},
                    VolumesCase{"in /var/log", "/home/user", "/var/log", ShownWith({"/var"})},
                    VolumesCase{"in /boot/efi itself", "/home/user", "/boot/efi", ShownWith({"/boot/efi"})},
                    VolumesCase{"in /etc, on the root", "/home/user", "/etc", kShown},
                    VolumesCase{"a home folder below /var", "/var/home/user", "/var/home/user",
                                ShownWith({"/var", "/var/home/user/Photos"})}),
    [](const testing::TestParamInfo<VolumesCase>& row) { return "Case" + std::to_string(row.index); });

}  // namespace

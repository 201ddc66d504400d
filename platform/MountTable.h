#pragma once

#include <string>
#include <string_view>
#include <vector>

struct MountPoint {
    std::string path;    // where it is mounted, raw bytes
    std::string source;  // device or remote, e.g. /dev/sda1 or server:/export
    std::string type;    // file system type, e.g. ext4, nfs4, fuse.sshfs
};

// True when path is directory itself or lies below it ("/" holds every path).
bool IsAtOrBelow(std::string_view path, std::string_view directory);

// Parses the text of /proc/self/mountinfo (octal escapes decoded).
std::vector<MountPoint> ParseMountInfo(std::string_view text);

// Reads this process's mount table; empty when it cannot be read.
std::vector<MountPoint> ReadMountTable();

// The volumes a user works with: the root, disks, removable media and network
// shares. Kernel and pseudo file systems, and mounts below /proc, /sys, /dev
// and /run (other than /run/media), are left out.
std::vector<MountPoint> UserVolumes(const std::vector<MountPoint>& mounts);

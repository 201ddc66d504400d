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

// The volumes a desktop user works with, sorted by path: the root, the home
// folder and mounts below it, removable media (/media, /run/media), mounts
// below /mnt, network shares and other disks. The system's own mounts are
// left out: kernel and pseudo file systems, container overlays, boot and EFI
// partitions, and whatever is mounted below /boot, /efi, /var, /snap, /usr,
// /opt, /tmp, /proc, /sys, /dev or /run (but /run/media), such as a tool's
// FUSE mount in /tmp. The volume that holds current, if any, is always in.
std::vector<MountPoint> UserVolumes(const std::vector<MountPoint>& mounts, std::string_view home,
                                    std::string_view current);

// The mount that holds path: the last one mounted on the deepest directory
// above it. Null when none does.
const MountPoint* VolumeHolding(const std::vector<MountPoint>& mounts, std::string_view path);

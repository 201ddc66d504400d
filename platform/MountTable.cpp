/*
 * Turns the kernel's mount list into the volumes to show a user, and finds the mount a path lies
 * on. ReadMountTable feeds the raw text to ParseMountInfo, which keeps the kernel's order.
 * VolumeHolding and UserVolumes rely on that order, as a later mount on the same path wins over an
 * earlier one, so the list must not be sorted before it reaches them. No state is kept between
 * calls.
 */
#include "platform/MountTable.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

namespace {

// "\040" and friends stand for blanks, tabs, newlines and backslashes.
std::string DecodeOctalEscapes(std::string_view field)
{
    std::string decoded;
    decoded.reserve(field.size());
    const auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
    for (std::size_t i = 0; i < field.size(); ++i) {
        // An escape may end the field: in "a\040" the backslash is at 1 and 1 + 3 is still below
        // the size of 5. A backslash without three octal digits after it is kept as it stands.
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) && isOctal(field[i + 2]) &&
            isOctal(field[i + 3])) {
            // For "\040" this is 0 * 64 + 4 * 8 + 0 = 32, a blank.
            decoded.push_back(
                static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
            i += 3;
            continue;
        }
        decoded.push_back(field[i]);
    }
    return decoded;
}

// Runs of blanks give no empty fields. The views point into line, so its text must outlive them.
// Splitting comes before decoding, or a blank inside a path would cut it in two.
std::vector<std::string_view> SplitBlanks(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::size_t start = line.find_first_not_of(' ', pos);
        if (start == std::string_view::npos) {
            break;
        }
        const std::size_t end = line.find(' ', start);
        fields.push_back(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        pos = end == std::string_view::npos ? line.size() : end;
    }
    return fields;
}

bool IsPseudoType(std::string_view type)
{
    static constexpr std::array<std::string_view, 26> kPseudo = {
        "proc",    "sysfs",       "devtmpfs",  "devpts",      "cgroup",
        "cgroup2", "securityfs",  "pstore",    "bpf",         "debugfs",
        "tracefs", "mqueue",      "hugetlbfs", "configfs",    "fusectl",
        "autofs",  "binfmt_misc", "nsfs",      "efivarfs",    "rpc_pipefs",
        "ramfs",   "squashfs",    "selinuxfs", "fuse.portal", "fuse.gvfsd-fuse",
        "tmpfs"};
    return std::find(kPseudo.begin(), kPseudo.end(), type) != kPseudo.end();
}

bool IsSystemArea(std::string_view path)
{
    static constexpr std::array<std::string_view, 11> kSystem = {"/boot", "/efi",  "/var", "/snap", "/usr", "/opt",
                                                                 "/tmp",  "/proc", "/sys", "/dev",  "/run"};
    // Asked before the list, where "/run" would claim it: "/run/media/usb" is no system area,
    // "/run/user" is one.
    if (IsAtOrBelow(path, "/run/media")) {
        return false;
    }
    return std::any_of(kSystem.begin(), kSystem.end(), [&](std::string_view area) { return IsAtOrBelow(path, area); });
}

// A mount the user put there to work with: removable media, a share, a disk
// of their own; never the system's machinery.
bool IsUserVolume(const MountPoint& mount, std::string_view home)
{
    // The type is judged before the home folder, so a tmpfs mounted below home is still left out.
    if (IsPseudoType(mount.type) || mount.type == "overlay") {
        return false;
    }
    // The home folder may itself lie in a system area (/var/home on some systems).
    if (!home.empty() && IsAtOrBelow(mount.path, home)) {
        return true;
    }
    return !IsSystemArea(mount.path);
}

}  // namespace

bool IsAtOrBelow(std::string_view path, std::string_view directory)
{
    // The general test would look for a slash at index 1 and find the "h" of "/home".
    if (directory == "/") {
        return !path.empty() && path.front() == '/';
    }
    // The character after the prefix must be a slash, so "/mnt/data2" is not below "/mnt/data". A
    // path shorter than directory already fails the comparison, which keeps the index in range.
    return path.substr(0, directory.size()) == directory &&
           (path.size() == directory.size() || path[directory.size()] == '/');
}

std::vector<MountPoint> ParseMountInfo(std::string_view text)
{
    // Fields: id parent major:minor root mountpoint options [optional...] - type source superoptions
    std::vector<MountPoint> mounts;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::vector<std::string_view> fields = SplitBlanks(text.substr(pos, end - pos));
        pos = end + 1;
        // The number of optional fields varies, so the type and source are counted from the dash:
        // "36 35 98:0 / /mnt/a rw master:1 - ext4 /dev/sda1 rw" gives "/mnt/a", "ext4" and
        // "/dev/sda1".
        const auto dash = std::find(fields.begin(), fields.end(), "-");
        if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 3) {
            continue;
        }
        mounts.push_back({DecodeOctalEscapes(fields[4]), DecodeOctalEscapes(*(dash + 2)), std::string(*(dash + 1))});
    }
    return mounts;
}

std::vector<MountPoint> ReadMountTable()
{
    std::ifstream in("/proc/self/mountinfo");
    std::ostringstream text;
    text << in.rdbuf();
    return ParseMountInfo(text.str());
}

// Every candidate is an ancestor of the same path or the path itself, so the longest is the
// deepest. The pointer leads into mounts and is good only while that vector is unchanged.
const MountPoint* VolumeHolding(const std::vector<MountPoint>& mounts, std::string_view path)
{
    const MountPoint* holding = nullptr;
    for (const auto& mount : mounts) {
        // Later mounts cover earlier ones on the same directory.
        if (IsAtOrBelow(path, mount.path) && (holding == nullptr || mount.path.size() >= holding->path.size())) {
            holding = &mount;
        }
    }
    return holding;
}

std::vector<MountPoint> UserVolumes(const std::vector<MountPoint>& mounts, std::string_view home,
                                    std::string_view current)
{
    const MountPoint* currentVolume = current.empty() ? nullptr : VolumeHolding(mounts, current);
    std::vector<MountPoint> volumes;
    for (const auto& mount : mounts) {
        // The current volume is matched by address, not by path, so it is kept even in a system
        // area or with a pseudo type.
        const bool wanted = mount.path == "/" || &mount == currentVolume || IsUserVolume(mount, home);
        if (!wanted) {
            continue;
        }
        // A path mounted over again shows once, as its latest mount.
        const auto same = std::find_if(volumes.begin(), volumes.end(),
                                       [&](const MountPoint& volume) { return volume.path == mount.path; });
        if (same != volumes.end()) {
            *same = mount;
        } else {
            volumes.push_back(mount);
        }
    }
    // Paths are unique by now, so the order is fully settled; it goes by bytes, "/mnt/B" before
    // "/mnt/a".
    std::sort(volumes.begin(), volumes.end(), [](const MountPoint& a, const MountPoint& b) { return a.path < b.path; });
    return volumes;
}

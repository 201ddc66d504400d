#include "platform/PosixPlatform.h"

#include "platform/DirectoryReader.h"
#include "platform/LocalTime.h"

#include "core/dates/TimeStep.h"
#include "core/plans/PipelineDepth.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <vector>

namespace {

// O_NONBLOCK: no open may wait, whatever a lease or lock on the file says.
constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

FileTime ToFileTime(const timespec& time)
{
    return {time.tv_sec, static_cast<std::int32_t>(time.tv_nsec)};
}

FileTimes TimesOf(const struct stat& status)
{
    return {ToFileTime(status.st_mtim), ToFileTime(status.st_atim)};
}

timespec ToTimespec(const FileTime& time)
{
    return {static_cast<time_t>(time.seconds), time.nanoseconds};
}

bool IsValid(const FileTime& time)
{
    return time.nanoseconds >= 0 && time.nanoseconds <= 999'999'999;
}

#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer follows descriptors through close() but not close_range():
// a number closed unseen and opened again by another thread would show as a
// race. Closed one by one in such a build.
constexpr bool kCloseRanges = false;
#else
constexpr bool kCloseRanges = true;
#endif

// Closes descriptors, each run of neighbouring numbers in one call. Every
// number given is the caller's own, so a range of them is too.
void CloseDescriptors(std::span<int> fds)
{
    std::sort(fds.begin(), fds.end());
    std::size_t first = 0;
    while (first < fds.size()) {
        std::size_t last = first;
        while (last + 1 < fds.size() && fds[last + 1] == fds[last] + 1) {
            ++last;
        }
        // close_range fails before closing anything (an old kernel, a filter
        // that refuses it): then one by one.
        if (last == first || !kCloseRanges ||
            ::close_range(static_cast<unsigned>(fds[first]), static_cast<unsigned>(fds[last]), 0) != 0) {
            for (std::size_t i = first; i <= last; ++i) {
                ::close(fds[i]);
            }
        }
        first = last + 1;
    }
}

// A file handle carries the descriptor opened for access and the path
// handle its type was checked on, which is closed with it: the two are
// mostly neighbours among many, closed in few calls.
FileHandle PackHandle(int fd, int pathFd)
{
    return (static_cast<FileHandle>(pathFd) << 32) | static_cast<FileHandle>(static_cast<std::uint32_t>(fd));
}

int PathHandleOf(FileHandle handle)
{
    return static_cast<int>(handle >> 32);
}

// A name is one entry: no terminator inside it (it would open another file),
// and no longer than an entry can be. Copied with its terminator.
int ToEntry(std::string_view name, char (&entry)[NAME_MAX + 1])
{
    if (name.empty() || name.size() > NAME_MAX || name.find('\0') != std::string_view::npos) {
        return name.size() > NAME_MAX ? ENAMETOOLONG : ENOENT;
    }
    std::memcpy(entry, name.data(), name.size());
    entry[name.size()] = '\0';
    return 0;
}

// The directory of this process's descriptors, whose entries reopen them;
// -1 with errno set when it cannot be had. Opened per batch rather than held:
// a child process must never reach its parent's descriptors through it.
int OpenOwnDescriptors()
{
    return ::open("/proc/self/fd", O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Opens pathFd's file again for access, through the handle itself (its entry
// among ownDescriptors), so that the open reaches exactly the file whose type
// was checked.
int Reopen(int ownDescriptors, int dirFd, const char* name, int pathFd, int flags, const struct stat& checked)
{
    if (ownDescriptors >= 0) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", pathFd);
        return ::openat(ownDescriptors, number, flags);
    }
    // No /proc (some sandboxes): open by name, and keep the file only if it
    // is the very regular file checked.
    int fd = ::openat(dirFd, name, flags);
    struct stat opened {};
    if (fd >= 0 && (::fstat(fd, &opened) != 0 || opened.st_dev != checked.st_dev || opened.st_ino != checked.st_ino)) {
        ::close(fd);
        fd = -1;
        errno = EAGAIN;
    }
    return fd;
}

// One set and its read-back. futimens answers nothing about what the file
// system made of it, so the times are read again.
int SetTimes(int fd, const timespec (&times)[2], struct stat& readBack)
{
    if (::futimens(fd, times) != 0) {
        return errno;
    }
    return ::fstat(fd, &readBack) == 0 ? 0 : errno;
}

TimeLimits ThirtyTwoBitLimits()
{
    return {{INT32_MIN, 0}, {INT32_MAX, 0}};
}

// The limits a volume's format tells: ext4 whose inodes are too small for a
// birth time (128 bytes) has no room for more than 32-bit seconds either;
// FAT and exFAT count years from 1980 to 2107 in local time (a day's margin
// each way for the zone).
std::optional<TimeLimits> FormatLimits(int directory)
{
    constexpr long kExt4 = 0xEF53;
    constexpr long kFat = 0x4d44;
    constexpr long kExfat = 0x2011BAB0;
    struct statfs volume {};
    if (::fstatfs(directory, &volume) != 0) {
        return std::nullopt;
    }
    const long type = static_cast<long>(volume.f_type);
    if (type == kFat || type == kExfat) {
        return TimeLimits{{315'619'200, 0}, {4'354'560'000, 0}};  // 1980-01-02, 2107-12-30 UTC
    }
    if (type == kExt4) {
        struct statx extended {};
        if (::statx(directory, "", AT_EMPTY_PATH, STATX_BTIME, &extended) == 0 &&
            (extended.stx_mask & STATX_BTIME) == 0) {
            return ThirtyTwoBitLimits();
        }
    }
    return std::nullopt;
}

}  // namespace

PosixPlatform::PosixPlatform(LockFunction lock, std::string mediaModule)
    : lock_(lock != nullptr ? lock : &::flock),
      media_(mediaModule.empty() ? MediaModule::BesideProgram() : std::move(mediaModule))
{
}

DirectoryHandle PosixPlatform::OpenDirectory(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return fd >= 0 ? fd : kInvalidDirectoryHandle;
}

void PosixPlatform::CloseDirectory(DirectoryHandle directory)
{
    ::close(directory);
}

OpenedFile PosixPlatform::OpenFile(DirectoryHandle directory, std::string_view name, FileAccess access, LinkRule links)
{
    OpenedFile opened;
    OpenFiles(directory, {&name, 1}, {&links, 1}, access, {&opened, 1});
    return opened;
}

void PosixPlatform::OpenFiles(DirectoryHandle directory, std::span<const std::string_view> names,
                              std::span<const LinkRule> links, FileAccess access, std::span<OpenedFile> opened)
{
    const std::size_t count = std::min({names.size(), links.size(), opened.size()});
    for (std::size_t first = 0; first < count; first += kFileBatch) {
        const std::size_t size = std::min(kFileBatch, count - first);
        OpenBatch(directory, names.subspan(first, size), links.subspan(first, size), access,
                  opened.subspan(first, size));
    }
}

// Each name is opened for access only when it is a regular file. The type is
// read from a path handle, which opens nothing: a FIFO put in a file's place
// is never opened, so a reader blocked on it is not released. The path
// handles of a batch are taken one after another, so that their numbers are
// neighbours; each stays with its file and is closed with it. The handle on
// this process's descriptors is taken first and let go at the end: the
// number it frees lies below the batch, where the next batch's one goes, so
// that the files of batch after batch stay neighbours and close together.
void PosixPlatform::OpenBatch(DirectoryHandle directory, std::span<const std::string_view> names,
                              std::span<const LinkRule> links, FileAccess access, std::span<OpenedFile> opened)
{
    const int ownDescriptors = OpenOwnDescriptors();
    const int ownDescriptorsError = ownDescriptors < 0 ? errno : 0;  // why they cannot be had
    char entries[kFileBatch][NAME_MAX + 1];
    int pathFds[kFileBatch];
    for (std::size_t i = 0; i < names.size(); ++i) {
        opened[i] = {};
        pathFds[i] = -1;
        opened[i].error = ToEntry(names[i], entries[i]);
        if (opened[i].error != 0) {
            continue;
        }
        const int noFollow = links[i] == LinkRule::Follow ? 0 : O_NOFOLLOW;
        pathFds[i] = ::openat(directory, entries[i], O_PATH | O_CLOEXEC | noFollow);
        if (pathFds[i] < 0) {
            opened[i].error = errno;
        }
    }
    // What is read for a preview (a capture time) must not move the access
    // time: the only time a change may touch is the last write.
    const int flags = (access == FileAccess::Read ? O_RDONLY | O_NOATIME : O_RDWR) | kOpenFlags;
    // Handles to let go at the end of the batch: those of names that did not
    // open, and the one on this process's descriptors.
    int unused[kFileBatch + 1];
    std::size_t unusedCount = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (pathFds[i] < 0) {
            continue;
        }
        const int fd =
            OpenChecked(directory, entries[i], pathFds[i], flags, ownDescriptors, ownDescriptorsError, opened[i]);
        if (fd < 0) {
            unused[unusedCount++] = pathFds[i];
            continue;
        }
        opened[i].handle = PackHandle(fd, pathFds[i]);
    }
    if (ownDescriptors >= 0) {
        unused[unusedCount++] = ownDescriptors;
    }
    CloseDescriptors({unused, unusedCount});
}

// The file of pathFd opened for access, its identity and times in opened;
// -1 with opened.error set when it is no regular file, cannot be opened or
// is in use.
int PosixPlatform::OpenChecked(DirectoryHandle directory, const char* entry, int pathFd, int flags, int ownDescriptors,
                               int ownDescriptorsError, OpenedFile& opened)
{
    struct stat checked {};
    if (::fstat(pathFd, &checked) != 0) {
        opened.error = errno;
        return -1;
    }
    if (!S_ISREG(checked.st_mode)) {
        // A link here is one the caller did not ask to follow.
        opened.error = S_ISLNK(checked.st_mode) ? ELOOP : S_ISDIR(checked.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    // Opened by name only where there is no /proc at all; any other failure
    // is the file's.
    if (ownDescriptors < 0 && ownDescriptorsError != ENOENT) {
        opened.error = ownDescriptorsError;
        return -1;
    }
    int fd = Reopen(ownDescriptors, directory, entry, pathFd, flags, checked);
    // O_NOATIME is only for the file's owner: another's file is read all the
    // same, its access time then the volume's affair.
    if (fd < 0 && errno == EPERM && (flags & O_NOATIME) != 0) {
        fd = Reopen(ownDescriptors, directory, entry, pathFd, flags & ~O_NOATIME, checked);
    }
    if (fd < 0) {
        opened.error = errno;
        return -1;
    }
    opened.identity = {static_cast<std::uint64_t>(checked.st_dev), static_cast<std::uint64_t>(checked.st_ino)};
    opened.times = TimesOf(checked);
    opened.size = static_cast<std::int64_t>(checked.st_size);
    opened.changed = ToFileTime(checked.st_ctim);
    // Only a lock another program holds means in use. A file system that
    // cannot lock this file at all (EBADF, ENOLCK, EOPNOTSUPP on NFS and
    // CIFS) leaves it as free as any unlocked file.
    if (lock_(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        // In use; the identity tells whether by another name of ours.
        opened.error = EWOULDBLOCK;
        ::close(fd);
        return -1;
    }
    return fd;
}

SetOutcome PosixPlatform::SetModifiedTime(FileHandle handle, const FileTime& modified, const FileTimes& seen)
{
    const int file = FileOf(handle);
    SetOutcome outcome;
    if (!IsValid(modified)) {
        outcome.error = EINVAL;
        return outcome;
    }
    const timespec wanted = ToTimespec(modified);
    struct stat status {};
    const timespec modifiedOnly[2] = {{0, UTIME_OMIT}, wanted};
    outcome.error = SetTimes(file, modifiedOnly, status);
    // Some file systems cannot set one time alone: the FUSE FAT and exFAT
    // drivers answer success and change nothing, SFTP sets both and sshfs
    // fills the one left out with "now". Both then, the access time as
    // precisely as the open read it. A time that did not move was ignored
    // even where the old one lies within a step of the new.
    const FileTime kept = ToFileTime(status.st_mtim);
    const bool ignored = kept == seen.modified && modified != seen.modified;
    if (outcome.error == 0 && IsValid(seen.accessed) &&
        (ignored || !StepKeeping(modified, kept) || ToFileTime(status.st_atim) != seen.accessed)) {
        const timespec both[2] = {ToTimespec(seen.accessed), wanted};
        outcome.error = SetTimes(file, both, status);
    }
    // What the file holds now, also after a failure: a set may have done
    // part of its work.
    if (outcome.error != 0 && ::fstat(file, &status) != 0) {
        return outcome;
    }
    outcome.readBack = TimesOf(status);
    outcome.readBackKnown = true;
    LearnLimit(static_cast<std::uint64_t>(status.st_dev), modified, outcome.readBack.modified);
    return outcome;
}

// A volume that keeps 32-bit seconds (ext4 with small inodes, old XFS, some
// servers behind a share) clamps a time it cannot hold to its last second:
// remembered for the device, so that the next run refuses such a time
// before it changes anything.
void PosixPlatform::LearnLimit(std::uint64_t device, const FileTime& wanted, const FileTime& kept)
{
    constexpr std::int64_t kLatest32 = INT32_MAX;
    constexpr std::int64_t kEarliest32 = INT32_MIN;
    const bool clampedLate = wanted.seconds > kLatest32 && kept.seconds == kLatest32;
    const bool clampedEarly = wanted.seconds < kEarliest32 && kept.seconds == kEarliest32;
    if (!clampedLate && !clampedEarly) {
        return;
    }
    const std::lock_guard<std::mutex> lock(limitsMutex_);
    learnedLimits_[device] = ThirtyTwoBitLimits();
}

FolderEntries PosixPlatform::ReadFolderEntries(const std::string& path, const FolderRead& how,
                                               const std::atomic<bool>& stop)
{
    return ReadWithoutLinks(path, how, stop);
}

std::optional<TimeLimits> PosixPlatform::TimeLimitsOf(DirectoryHandle directory)
{
    struct stat status {};
    if (::fstat(directory, &status) != 0) {
        return std::nullopt;
    }
    {
        const std::lock_guard<std::mutex> lock(limitsMutex_);
        const auto found = learnedLimits_.find(static_cast<std::uint64_t>(status.st_dev));
        if (found != learnedLimits_.end()) {
            return found->second;
        }
    }
    return FormatLimits(directory);
}

void PosixPlatform::CloseFile(FileHandle file)
{
    CloseFiles({&file, 1});
}

void PosixPlatform::CloseFiles(std::span<const FileHandle> files)
{
    // A few hundred at a time, on the stack: a close allocates nothing, so
    // that files are let go of also where memory has run out.
    constexpr std::size_t kFilesAtOnce = 128;
    int fds[2 * kFilesAtOnce];
    for (std::size_t first = 0; first < files.size(); first += kFilesAtOnce) {
        const std::size_t count = std::min(kFilesAtOnce, files.size() - first);
        for (std::size_t i = 0; i < count; ++i) {
            fds[2 * i] = FileOf(files[first + i]);
            fds[2 * i + 1] = PathHandleOf(files[first + i]);
        }
        CloseDescriptors({fds, 2 * count});
    }
}

int PosixPlatform::FileOf(FileHandle handle)
{
    return static_cast<int>(handle & 0xFFFF'FFFF);
}

std::optional<FileTime> PosixPlatform::LocalDateToTime(PackedFileDate date)
{
    // Checked first so that no conversion turns an impossible date into another one.
    if (!IsValidFileDate(date)) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> seconds = ::LocalCivilToInstant(FileDateToDateTime(date));
    return seconds ? std::optional<FileTime>(FileTime{*seconds, 0}) : std::nullopt;
}

std::optional<PackedFileDate> PosixPlatform::TimeToLocalDate(const FileTime& time)
{
    const std::optional<DateTime> local = ::InstantToLocalCivil(time.seconds);
    return local ? PackFileDate(*local) : std::nullopt;
}

DateTime PosixPlatform::Now()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // A leap second shows as :59.
    DateTime local = ::InstantToLocalCivil(now.tv_sec).value_or(DateTime{});
    local.millisecond = static_cast<int>(now.tv_nsec / 1000000);
    return local;
}

MediaDate PosixPlatform::ReadMediaDate(FileHandle file, const std::atomic<bool>& stop)
{
    return media_.Read(FileOf(file), stop);
}

std::optional<std::int64_t> PosixPlatform::LocalCivilToInstant(const DateTime& civil)
{
    return ::LocalCivilToInstant(civil);
}

std::optional<DateTime> PosixPlatform::InstantToLocalCivil(std::int64_t seconds)
{
    return ::InstantToLocalCivil(seconds);
}

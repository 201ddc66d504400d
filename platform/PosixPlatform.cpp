#include "platform/PosixPlatform.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// O_NONBLOCK: no open may wait, whatever a lease or lock on the file says.
constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

bool ProcIsMounted()
{
    return ::access("/proc/self/fd", F_OK) == 0;
}

void CloseKeepingErrno(int fd)
{
    const int savedErrno = errno;
    ::close(fd);
    errno = savedErrno;
}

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

// Opens name (relative to dirFd) for access only when it is a regular file.
// The type is read from a path handle, which opens nothing: a FIFO put in a
// file's place is never opened, so a reader blocked on it is not released.
// The real open then goes through that same handle, so it reaches exactly
// the file whose type was checked.
int OpenRegularFile(int dirFd, const char* name, int accessMode, struct stat& checked)
{
    const int pathFd = ::openat(dirFd, name, O_PATH | O_CLOEXEC);
    if (pathFd < 0) {
        return -1;
    }
    if (::fstat(pathFd, &checked) != 0) {
        CloseKeepingErrno(pathFd);
        return -1;
    }
    if (!S_ISREG(checked.st_mode)) {
        ::close(pathFd);
        errno = S_ISDIR(checked.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    char handlePath[32];
    std::snprintf(handlePath, sizeof handlePath, "/proc/self/fd/%d", pathFd);
    int fd = ::open(handlePath, accessMode | kOpenFlags);
    if (fd < 0 && errno == ENOENT && !ProcIsMounted()) {
        // No /proc (some sandboxes): open by name, and keep the file only if
        // it is the very regular file checked above.
        fd = ::openat(dirFd, name, accessMode | kOpenFlags);
        struct stat opened {};
        if (fd >= 0 &&
            (::fstat(fd, &opened) != 0 || opened.st_dev != checked.st_dev || opened.st_ino != checked.st_ino)) {
            ::close(fd);
            fd = -1;
            errno = EAGAIN;
        }
    }
    CloseKeepingErrno(pathFd);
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

DateTime FromLocalTm(const std::tm& local)
{
    DateTime value;
    value.year = local.tm_year + 1900;
    value.month = local.tm_mon + 1;
    value.day = local.tm_mday;
    value.hour = local.tm_hour;
    value.minute = local.tm_min;
    value.second = local.tm_sec;
    return value;
}

}  // namespace

PosixPlatform::PosixPlatform(LockFunction lock) : lock_(lock != nullptr ? lock : &::flock)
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

OpenedFile PosixPlatform::OpenFile(DirectoryHandle directory, std::string_view name, FileAccess access)
{
    OpenedFile opened;
    // A name is one entry: no terminator inside it (it would open another
    // file), and no longer than an entry can be.
    char entry[NAME_MAX + 1];
    if (name.empty() || name.size() > NAME_MAX || name.find('\0') != std::string_view::npos) {
        opened.error = name.size() > NAME_MAX ? ENAMETOOLONG : ENOENT;
        return opened;
    }
    std::memcpy(entry, name.data(), name.size());
    entry[name.size()] = '\0';

    struct stat checked {};
    const int fd = OpenRegularFile(directory, entry, access == FileAccess::Read ? O_RDONLY : O_RDWR, checked);
    if (fd < 0) {
        opened.error = errno;
        return opened;
    }
    // Only a lock another program holds means in use. A file system that
    // cannot lock this file at all (EBADF, ENOLCK, EOPNOTSUPP on NFS and
    // CIFS) leaves it as free as any unlocked file.
    opened.identity = {static_cast<std::uint64_t>(checked.st_dev), static_cast<std::uint64_t>(checked.st_ino)};
    opened.times = TimesOf(checked);
    if (lock_(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        // In use; the identity tells whether by another name of ours.
        opened.error = errno;
        ::close(fd);
        return opened;
    }
    opened.handle = fd;
    return opened;
}

SetOutcome PosixPlatform::SetModifiedTime(FileHandle file, const FileTime& modified, const FileTimes& seen)
{
    SetOutcome outcome;
    if (!IsValid(modified)) {
        outcome.error = EINVAL;
        return outcome;
    }
    const timespec wanted = ToTimespec(modified);
    struct stat status {};
    const timespec modifiedOnly[2] = {{0, UTIME_OMIT}, wanted};
    outcome.error = SetTimes(file, modifiedOnly, status);
    if (outcome.error != 0) {
        return outcome;
    }
    // Some file systems cannot set one time alone (SFTP sets both, and sshfs
    // fills the one left out with "now"): put the access time back together
    // with the new last-write time, as precisely as the open read it.
    if (ToFileTime(status.st_atim) != seen.accessed && IsValid(seen.accessed)) {
        const timespec both[2] = {ToTimespec(seen.accessed), wanted};
        outcome.error = SetTimes(file, both, status);
        if (outcome.error != 0) {
            return outcome;
        }
    }
    outcome.readBack = TimesOf(status);
    // Compared to the nanosecond: a restore within the same second differs
    // in nothing else. Some FUSE file systems answer success to a set of the
    // last-write time alone and ignore it.
    if (outcome.readBack.modified != modified) {
        outcome.error = ENOTSUP;
    }
    return outcome;
}

void PosixPlatform::CloseFile(FileHandle file)
{
    ::close(file);
}

std::optional<FileTime> PosixPlatform::LocalDateToTime(PackedFileDate date)
{
    // Checked first so that mktime never turns an impossible date into another one.
    if (!IsValidFileDate(date)) {
        return std::nullopt;
    }
    const DateTime value = FileDateToDateTime(date);
    std::tm local{};
    local.tm_year = value.year - 1900;
    local.tm_mon = value.month - 1;
    local.tm_mday = value.day;
    local.tm_hour = value.hour;
    local.tm_min = value.minute;
    local.tm_sec = value.second;
    local.tm_isdst = -1;
    errno = 0;
    const time_t seconds = ::mktime(&local);
    if (seconds == static_cast<time_t>(-1) && errno != 0) {
        return std::nullopt;
    }
    return FileTime{seconds, 0};
}

std::optional<PackedFileDate> PosixPlatform::TimeToLocalDate(const FileTime& time)
{
    std::tm local{};
    const auto seconds = static_cast<time_t>(time.seconds);
    if (::localtime_r(&seconds, &local) == nullptr) {
        return std::nullopt;
    }
    // Leap seconds (second 60) have no packed form either.
    return PackFileDate(FromLocalTm(local));
}

DateTime PosixPlatform::Now()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    ::localtime_r(&now.tv_sec, &local);
    DateTime value = FromLocalTm(local);
    // A leap second shows as :59 in the fields.
    if (value.second > 59) {
        value.second = 59;
    }
    value.millisecond = static_cast<int>(now.tv_nsec / 1000000);
    return value;
}

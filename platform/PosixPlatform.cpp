#include "platform/PosixPlatform.h"

#include <cerrno>
#include <cstdio>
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

// Sets the last-write time and reads it back: some file systems answer
// success to a set they do not carry out (FUSE ones that ignore a set of the
// modification time alone, for one). Compared to the nanosecond: a restore
// within the same second differs in nothing else.
int SetModificationTime(int fd, const timespec& time, timespec& readBack)
{
    const timespec times[2] = {{0, UTIME_OMIT}, time};
    if (::futimens(fd, times) != 0) {
        return errno;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return errno;
    }
    readBack = status.st_mtim;
    return status.st_mtim.tv_sec == time.tv_sec && status.st_mtim.tv_nsec == time.tv_nsec ? 0 : ENOTSUP;
}

}  // namespace

PosixPlatform::DirectoryScope::DirectoryScope(const std::string& directory)
    : directory_(directory), fd_(::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC))
{
}

PosixPlatform::DirectoryScope::~DirectoryScope()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

const char* PosixPlatform::DirectoryScope::RelativeName(const std::string& path) const
{
    if (fd_ < 0 || path.size() <= directory_.size() || path.compare(0, directory_.size(), directory_) != 0 ||
        path.find('/', directory_.size()) != std::string::npos) {
        return nullptr;
    }
    return path.c_str() + directory_.size();
}

FileHandle PosixPlatform::OpenExclusive(const std::string& path, int accessMode)
{
    int dirFd = AT_FDCWD;
    const char* name = path.c_str();
    if (scope_) {
        // Without a handle on the directory, the full path is walked as usual.
        if (const char* relative = scope_->RelativeName(path)) {
            dirFd = scope_->Handle();
            name = relative;
        }
    }
    struct stat checked {};
    const int fd = OpenRegularFile(dirFd, name, accessMode, checked);
    if (fd < 0) {
        return kInvalidFileHandle;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        CloseKeepingErrno(fd);
        return kInvalidFileHandle;
    }
    Remember(fd, checked.st_mtim);
    return fd;
}

namespace {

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

FileHandle PosixPlatform::OpenForReading(const std::string& path)
{
    return OpenExclusive(path, O_RDONLY);
}

FileHandle PosixPlatform::OpenForReadingAndWriting(const std::string& path)
{
    return OpenExclusive(path, O_RDWR);
}

PackedFileDate PosixPlatform::FileGetDate(FileHandle handle)
{
    struct stat status {};
    if (::fstat(handle, &status) != 0) {
        return kFileDateError;
    }
    std::tm local{};
    const time_t seconds = status.st_mtim.tv_sec;
    if (::localtime_r(&seconds, &local) == nullptr) {
        return kFileDateError;
    }
    const DateTime value = FromLocalTm(local);
    // Leap seconds (second 60) have no packed form either.
    const PackedFileDate packed = PackFileDate(value);
    return packed == kNoFileDate ? kFileDateError : packed;
}

int PosixPlatform::FileSetDate(FileHandle handle, PackedFileDate date)
{
    // Checked first so that mktime never turns an impossible date into another one.
    if (!IsValidFileDate(date)) {
        return EINVAL;
    }
    time_t seconds = 0;
    if (!ToSystemTime(date, seconds)) {
        return errno != 0 ? errno : EOVERFLOW;
    }
    // Access time left as it is; the kernel keeps no settable creation time.
    return SetAndRemember(handle, {seconds, 0});
}

void PosixPlatform::Remember(FileHandle handle, const timespec& time)
{
    known_.handle = handle;
    known_.time = {time.tv_sec, static_cast<std::int32_t>(time.tv_nsec)};
}

int PosixPlatform::SetAndRemember(FileHandle handle, const timespec& time)
{
    timespec readBack{};
    const int error = SetModificationTime(handle, time, readBack);
    if (error == 0 || error == ENOTSUP) {
        Remember(handle, readBack);
    }
    return error;
}

bool PosixPlatform::FileGetTime(FileHandle handle, FileTime& time)
{
    if (handle == known_.handle) {
        time = known_.time;
        return true;
    }
    struct stat status {};
    if (::fstat(handle, &status) != 0) {
        return false;
    }
    time.seconds = status.st_mtim.tv_sec;
    time.nanoseconds = static_cast<std::int32_t>(status.st_mtim.tv_nsec);
    return true;
}

int PosixPlatform::FileSetTime(FileHandle handle, const FileTime& time)
{
    if (time.nanoseconds < 0 || time.nanoseconds > 999999999) {
        return EINVAL;
    }
    return SetAndRemember(handle, {static_cast<time_t>(time.seconds), time.nanoseconds});
}

bool PosixPlatform::ToSystemTime(PackedFileDate date, time_t& seconds)
{
    if (scope_ && date == scope_->convertedDate) {
        seconds = scope_->convertedSeconds;
        return true;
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
    seconds = ::mktime(&local);
    if (seconds == static_cast<time_t>(-1) && errno != 0) {
        return false;
    }
    if (scope_) {
        scope_->convertedDate = date;
        scope_->convertedSeconds = seconds;
    }
    return true;
}

void PosixPlatform::FileClose(FileHandle handle)
{
    if (handle == known_.handle) {
        known_ = {};
    }
    ::close(handle);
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

void PosixPlatform::EnterDirectory(const std::string& directory)
{
    scope_.emplace(directory);
}

void PosixPlatform::LeaveDirectory()
{
    scope_.reset();
}

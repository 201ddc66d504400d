#include "platform/PosixPlatform.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

}  // namespace

PosixPlatform::~PosixPlatform()
{
    LeaveDirectory();
}

FileHandle PosixPlatform::OpenExclusive(const std::string& path, int accessMode) const
{
    // O_NONBLOCK: opening a FIFO or device must never hang the program.
    int fd = -1;
    if (directoryFd_ >= 0 && path.size() > directory_.size() && path.compare(0, directory_.size(), directory_) == 0 &&
        path.find('/', directory_.size()) == std::string::npos) {
        fd = ::openat(directoryFd_, path.c_str() + directory_.size(), accessMode | kOpenFlags);
    } else {
        fd = ::open(path.c_str(), accessMode | kOpenFlags);
    }
    if (fd < 0) {
        return kInvalidFileHandle;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int savedErrno = errno;
        ::close(fd);
        errno = savedErrno;
        return kInvalidFileHandle;
    }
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
    const timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
    if (::futimens(handle, times) != 0) {
        return errno;
    }
    return 0;
}

bool PosixPlatform::ToSystemTime(PackedFileDate date, time_t& seconds)
{
    if (entered_ && date == convertedDate_) {
        seconds = convertedSeconds_;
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
    convertedDate_ = date;
    convertedSeconds_ = seconds;
    return true;
}

void PosixPlatform::FileClose(FileHandle handle)
{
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
    LeaveDirectory();
    entered_ = true;
    // Without a handle, opens simply walk the full path as before.
    directoryFd_ = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd_ >= 0) {
        directory_ = directory;
    }
}

void PosixPlatform::LeaveDirectory()
{
    if (directoryFd_ >= 0) {
        ::close(directoryFd_);
    }
    directoryFd_ = -1;
    directory_.clear();
    entered_ = false;
}

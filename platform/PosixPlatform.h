#pragma once

#include "core/Platform.h"

#include <ctime>
#include <string>

// Files, file dates and the clock over POSIX.
//
// Opening takes an exclusive, non-blocking flock: a file another process holds
// locked counts as in use. Only regular files open; a FIFO or device is
// refused without blocking. File dates are converted with the C library's
// local time, so they follow TZ and its summer time rules.
//
// Between EnterDirectory and LeaveDirectory, files of that directory are
// opened relative to a handle on it (no repeated path walks) and the last
// date conversion is reused (no time zone look-up per file).
class PosixPlatform final : public Platform {
public:
    PosixPlatform() = default;
    ~PosixPlatform() override;
    PosixPlatform(const PosixPlatform&) = delete;
    PosixPlatform& operator=(const PosixPlatform&) = delete;

    FileHandle OpenForReading(const std::string& path) override;
    FileHandle OpenForReadingAndWriting(const std::string& path) override;
    PackedFileDate FileGetDate(FileHandle handle) override;
    int FileSetDate(FileHandle handle, PackedFileDate date) override;
    void FileClose(FileHandle handle) override;
    DateTime Now() override;
    void EnterDirectory(const std::string& directory) override;
    void LeaveDirectory() override;

private:
    FileHandle OpenExclusive(const std::string& path, int accessMode) const;
    bool ToSystemTime(PackedFileDate date, time_t& seconds);

    bool entered_ = false;
    std::string directory_;
    int directoryFd_ = -1;
    PackedFileDate convertedDate_ = kNoFileDate;
    time_t convertedSeconds_ = 0;
};

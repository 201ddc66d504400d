#pragma once

#include "core/Platform.h"

#include <ctime>
#include <optional>
#include <string>

// Files, file dates and the clock over POSIX.
//
// Opening takes an exclusive, non-blocking flock: a file another process holds
// locked counts as in use. Only regular files are ever opened for access: the
// type is checked on a path handle first, so a FIFO or device put in a file's
// place is never opened. File dates are converted with the C library's local
// time, so they follow TZ and its summer time rules. Every set is read back:
// a file system that answers success without doing it fails like any other.
//
// Between EnterDirectory and LeaveDirectory, files of that directory are
// opened relative to a handle on it (no repeated path walks, no PATH_MAX
// limit on the whole path) and the last date conversion is reused (no time
// zone look-up per file). Both end with the directory scope.
class PosixPlatform final : public Platform {
public:
    PosixPlatform() = default;
    PosixPlatform(const PosixPlatform&) = delete;
    PosixPlatform& operator=(const PosixPlatform&) = delete;

    FileHandle OpenForReading(const std::string& path) override;
    FileHandle OpenForReadingAndWriting(const std::string& path) override;
    PackedFileDate FileGetDate(FileHandle handle) override;
    int FileSetDate(FileHandle handle, PackedFileDate date) override;
    bool FileGetTime(FileHandle handle, FileTime& time) override;
    int FileSetTime(FileHandle handle, const FileTime& time) override;
    void FileClose(FileHandle handle) override;
    DateTime Now() override;
    void EnterDirectory(const std::string& directory) override;
    void LeaveDirectory() override;

private:
    // What lives exactly as long as one entered directory.
    class DirectoryScope {
    public:
        explicit DirectoryScope(const std::string& directory);
        ~DirectoryScope();
        DirectoryScope(const DirectoryScope&) = delete;
        DirectoryScope& operator=(const DirectoryScope&) = delete;

        // The name relative to the directory handle, or nullptr when the path
        // is not directly inside it.
        const char* RelativeName(const std::string& path) const;
        int Handle() const { return fd_; }

        PackedFileDate convertedDate = kNoFileDate;
        time_t convertedSeconds = 0;

    private:
        std::string directory_;
        int fd_ = -1;
    };

    FileHandle OpenExclusive(const std::string& path, int accessMode);
    void Remember(FileHandle handle, const timespec& time);
    int SetAndRemember(FileHandle handle, const timespec& time);
    bool ToSystemTime(PackedFileDate date, time_t& seconds);

    std::optional<DirectoryScope> scope_;
    // The last-write time of the file last opened or set, as the fstat that
    // checked it found it: a run then asks the system once a file for what
    // it would otherwise ask three times. Forgotten when that file closes.
    struct KnownTime {
        FileHandle handle = kInvalidFileHandle;
        FileTime time;
    } known_;
};

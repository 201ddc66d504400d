#pragma once

#include "core/DateTime.h"
#include "core/FileTime.h"
#include "core/PackedFileDate.h"

#include <string>

using FileHandle = int;
inline constexpr FileHandle kInvalidFileHandle = -1;
inline constexpr PackedFileDate kFileDateError = -1;

// The operating system services the change command uses.
class Platform {
public:
    virtual ~Platform() = default;

    // Opens an existing regular file exclusively (no other opener at the same
    // time). kInvalidFileHandle on failure.
    virtual FileHandle OpenForReading(const std::string& path) = 0;
    virtual FileHandle OpenForReadingAndWriting(const std::string& path) = 0;
    // The last-write time in local time, packed; kFileDateError when it
    // cannot be read or has no packed form.
    virtual PackedFileDate FileGetDate(FileHandle handle) = 0;
    // Sets only the last-write time, from local time. 0 on success, otherwise
    // the system's error number; an impossible packed date fails untouched,
    // and so does a set the file system answers but does not carry out.
    virtual int FileSetDate(FileHandle handle, PackedFileDate date) = 0;
    // The last-write time exactly; false when it cannot be read.
    virtual bool FileGetTime(FileHandle handle, FileTime& time) = 0;
    // Sets only the last-write time to exactly this one; results as FileSetDate.
    virtual int FileSetTime(FileHandle handle, const FileTime& time) = 0;
    virtual void FileClose(FileHandle handle) = 0;
    // Local date and time, with milliseconds.
    virtual DateTime Now() = 0;

    // Brackets a run of opens of files in one directory (given with its
    // trailing "/"), so that a platform may keep that directory open and
    // reuse conversions in between. Nothing may be kept past LeaveDirectory.
    virtual void EnterDirectory(const std::string& /*directory*/) {}
    virtual void LeaveDirectory() {}
};

// Enters a directory for the life of a scope.
class ScopedDirectory {
public:
    ScopedDirectory(Platform& platform, const std::string& directory) : platform_(platform)
    {
        platform_.EnterDirectory(directory);
    }
    ~ScopedDirectory() { platform_.LeaveDirectory(); }
    ScopedDirectory(const ScopedDirectory&) = delete;
    ScopedDirectory& operator=(const ScopedDirectory&) = delete;

private:
    Platform& platform_;
};

#pragma once

#include "DateTime.h"
#include "PackedFileDate.h"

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
    // the system's error number; an impossible packed date fails untouched.
    virtual int FileSetDate(FileHandle handle, PackedFileDate date) = 0;
    virtual void FileClose(FileHandle handle) = 0;
    // Local date and time, with milliseconds.
    virtual DateTime Now() = 0;
};

#pragma once

#include "Platform.h"

// Files, file dates and the clock over POSIX.
//
// Opening takes an exclusive, non-blocking flock: a file another process holds
// locked counts as in use. Only regular files open; a FIFO or device is
// refused without blocking. File dates are converted with the C library's
// local time, so they follow TZ and its summer time rules.
class PosixPlatform final : public Platform {
public:
    FileHandle OpenForReading(const std::string& path) override;
    FileHandle OpenForReadingAndWriting(const std::string& path) override;
    PackedFileDate FileGetDate(FileHandle handle) override;
    int FileSetDate(FileHandle handle, PackedFileDate date) override;
    void FileClose(FileHandle handle) override;
    DateTime Now() override;
};

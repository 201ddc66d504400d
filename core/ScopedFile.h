#pragma once

#include "core/Platform.h"

// Closes a file opened through Platform on every path out of a scope.
class ScopedFile {
public:
    ScopedFile(Platform& platform, FileHandle handle) : platform_(platform), handle_(handle) {}
    ~ScopedFile() { Close(); }

    ScopedFile(const ScopedFile&) = delete;
    ScopedFile& operator=(const ScopedFile&) = delete;

    bool IsOpen() const { return handle_ >= 0; }
    FileHandle Handle() const { return handle_; }

    void Close()
    {
        if (IsOpen()) {
            platform_.FileClose(handle_);
            handle_ = kInvalidFileHandle;
        }
    }

private:
    Platform& platform_;
    FileHandle handle_;
};

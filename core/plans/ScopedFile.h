#pragma once

#include "core/plans/FileSystem.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A directory opened through the file system for the life of a scope: the files of
// one run are opened relative to it.
class DirectorySession {
public:
    DirectorySession(FileSystem& platform, const std::string& path)
        : platform_(platform), handle_(platform.OpenDirectory(path))
    {
    }
    ~DirectorySession()
    {
        if (handle_ != kInvalidDirectoryHandle) {
            platform_.CloseDirectory(handle_);
        }
    }
    DirectorySession(const DirectorySession&) = delete;
    DirectorySession& operator=(const DirectorySession&) = delete;

    OpenedFile Open(std::string_view name, FileAccess access, LinkRule links) const
    {
        return platform_.OpenFile(handle_, name, access, links);
    }
    void Open(std::span<const std::string_view> names, std::span<const LinkRule> links, FileAccess access,
              std::span<OpenedFile> opened) const
    {
        platform_.OpenFiles(handle_, names, links, access, opened);
    }
    std::optional<TimeLimits> Limits() const
    {
        return handle_ != kInvalidDirectoryHandle ? platform_.TimeLimitsOf(handle_) : std::nullopt;
    }

private:
    FileSystem& platform_;
    DirectoryHandle handle_;
};

// Closes a file opened through the file system on every path out of a scope.
class ScopedFile {
public:
    ScopedFile(FileSystem& platform, OpenedFile file) : platform_(platform), file_(std::move(file)) {}
    ~ScopedFile() { Close(); }

    ScopedFile(const ScopedFile&) = delete;
    ScopedFile& operator=(const ScopedFile&) = delete;

    const OpenedFile& File() const { return file_; }

    void Close()
    {
        if (file_.IsOpen()) {
            platform_.CloseFile(file_.handle);
            file_.handle = kInvalidFileHandle;
        }
    }

private:
    FileSystem& platform_;
    OpenedFile file_;
};

#pragma once

#include "core/plans/Platform.h"

// Another platform wrapped whole: every call of every seam goes to it, so
// that a double overrides only the calls it changes and misses none it does
// not. A double that watches single opens or closes also routes the batch
// calls through them (FileSystem::OpenFiles, FileSystem::CloseFiles).
class ForwardingPlatform : public Platform {
public:
    explicit ForwardingPlatform(Platform& inner) : inner_(inner) {}

    DirectoryHandle OpenDirectory(const std::string& path) override { return inner_.OpenDirectory(path); }
    void CloseDirectory(DirectoryHandle directory) override { inner_.CloseDirectory(directory); }
    OpenedFile OpenFile(DirectoryHandle directory, std::string_view name, FileAccess access, LinkRule links) override
    {
        return inner_.OpenFile(directory, name, access, links);
    }
    SetOutcome SetModifiedTime(FileHandle file, const FileTime& modified, const FileTimes& seen) override
    {
        return inner_.SetModifiedTime(file, modified, seen);
    }
    void CloseFile(FileHandle file) override { inner_.CloseFile(file); }
    void OpenFiles(DirectoryHandle directory, std::span<const std::string_view> names, std::span<const LinkRule> links,
                   FileAccess access, std::span<OpenedFile> opened) override
    {
        inner_.OpenFiles(directory, names, links, access, opened);
    }
    void CloseFiles(std::span<const FileHandle> files) override { inner_.CloseFiles(files); }
    std::optional<TimeLimits> TimeLimitsOf(DirectoryHandle directory) override
    {
        return inner_.TimeLimitsOf(directory);
    }

    std::optional<std::int64_t> LocalCivilToInstant(const DateTime& civil) override
    {
        return inner_.LocalCivilToInstant(civil);
    }
    std::optional<DateTime> InstantToLocalCivil(std::int64_t seconds) override
    {
        return inner_.InstantToLocalCivil(seconds);
    }
    std::optional<FileTime> LocalDateToTime(PackedFileDate date) override { return inner_.LocalDateToTime(date); }
    std::optional<PackedFileDate> TimeToLocalDate(const FileTime& time) override
    {
        return inner_.TimeToLocalDate(time);
    }

    MediaDate ReadMediaDate(FileHandle file, const std::atomic<bool>& stop) override
    {
        return inner_.ReadMediaDate(file, stop);
    }

private:
    Platform& inner_;
};

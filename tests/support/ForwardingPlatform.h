#pragma once

#include "core/plans/Platform.h"

// Another platform wrapped whole: every call of every seam goes to it, so
// that a double overrides only the calls it changes and misses none it does
// not.
class ForwardingPlatform : public Platform {
public:
    // How batches of opens and closes reach the inner platform: as they are,
    // or one OpenFile or CloseFile a file, for a double that watches those.
    enum class Batches { Forwarded, OneByOne };

    explicit ForwardingPlatform(Platform& inner, Batches batches = Batches::Forwarded)
        : inner_(inner), batches_(batches)
    {
    }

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
        if (batches_ == Batches::OneByOne) {
            FileSystem::OpenFiles(directory, names, links, access, opened);
        } else {
            inner_.OpenFiles(directory, names, links, access, opened);
        }
    }
    void CloseFiles(std::span<const FileHandle> files) override
    {
        if (batches_ == Batches::OneByOne) {
            FileSystem::CloseFiles(files);
        } else {
            inner_.CloseFiles(files);
        }
    }
    FolderEntries ReadFolderEntries(const std::string& path, const FolderRead& how,
                                    const std::atomic<bool>& stop) override
    {
        return inner_.ReadFolderEntries(path, how, stop);
    }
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
    Batches batches_;
};

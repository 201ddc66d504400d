#pragma once

#include "core/dates/Clock.h"
#include "core/plans/Platform.h"
#include "platform/MediaModule.h"

#include <map>
#include <mutex>
#include <string>

// Files, file dates and the clock over POSIX. Every call works on the handles
// it is given, so threads may share one instance; the only state kept is the
// time limits sets have run into, under a lock.
//
// Opening takes an exclusive, non-blocking flock: a file another process holds
// locked counts as in use. A file system that refuses locks for its own
// reasons (NFS, some CIFS mounts) opens without one. Only regular files are
// ever opened for access: the type is checked on a path handle first, so a
// FIFO or device put in a file's place is never opened. Opened in batches,
// the path handles are left to the caller and closed with the files, runs of
// neighbouring numbers in one call: a file then costs about six calls, not eight.
// File dates are local time, converted both ways as platform/LocalTime.h
// does, so they follow TZ and its summer time rules. Every set is read back,
// and what the file holds afterwards is handed to the caller to judge.
class PosixPlatform final : public Platform, public Clock {
public:
    // How a lock is taken: flock, or a stand-in that fails as some file
    // systems do.
    using LockFunction = int (*)(int fd, int operation);

    // Photos and videos are read by the media module at `mediaModule`, by
    // default the one installed with the program (MediaModule::BesideProgram).
    explicit PosixPlatform(LockFunction lock = nullptr, std::string mediaModule = {});
    PosixPlatform(const PosixPlatform&) = delete;
    PosixPlatform& operator=(const PosixPlatform&) = delete;

    DirectoryHandle OpenDirectory(const std::string& path) override;
    void CloseDirectory(DirectoryHandle directory) override;
    OpenedFile OpenFile(DirectoryHandle directory, std::string_view name, FileAccess access, LinkRule links) override;
    SetOutcome SetModifiedTime(FileHandle file, const FileTime& modified, const FileTimes& seen) override;
    void CloseFile(FileHandle file) override;
    void OpenFiles(DirectoryHandle directory, std::span<const std::string_view> names, std::span<const LinkRule> links,
                   FileAccess access, std::span<OpenedFile> opened) override;
    void CloseFiles(std::span<const FileHandle> files) override;
    std::optional<FileTime> LocalDateToTime(PackedFileDate date) override;
    std::optional<PackedFileDate> TimeToLocalDate(const FileTime& time) override;
    DateTime Now() override;
    MediaDate ReadMediaDate(FileHandle file, const std::atomic<bool>& stop) override;
    std::optional<std::int64_t> LocalCivilToInstant(const DateTime& civil) override;
    std::optional<DateTime> InstantToLocalCivil(std::int64_t seconds) override;
    FolderEntries ReadFolderEntries(const std::string& path, const FolderRead& how,
                                    const std::atomic<bool>& stop) override;
    std::optional<TimeLimits> TimeLimitsOf(DirectoryHandle directory) override;

    // The descriptor a handle holds open for access, to read the file by.
    static int FileOf(FileHandle handle);

private:
    void OpenBatch(DirectoryHandle directory, std::span<const std::string_view> names, std::span<const LinkRule> links,
                   FileAccess access, std::span<OpenedFile> opened);
    int OpenChecked(DirectoryHandle directory, const char* entry, int pathFd, int flags, int ownDescriptors,
                    int ownDescriptorsError, OpenedFile& opened);

    void LearnLimit(std::uint64_t device, const FileTime& wanted, const FileTime& kept);

    const LockFunction lock_;
    MediaModule media_;
    // Limits sets have run into, by device.
    std::mutex limitsMutex_;
    std::map<std::uint64_t, TimeLimits> learnedLimits_;
};

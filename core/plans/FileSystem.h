#pragma once

#include "core/dates/FileTime.h"
#include "core/media/FileHandle.h"
#include "core/names/NameList.h"
#include "core/plans/FileStamp.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The two times of a file the program looks at: the one it sets, and the one
// it must leave as it was.
struct FileTimes {
    FileTime modified;
    FileTime accessed;

    friend bool operator==(const FileTimes&, const FileTimes&) = default;
};

enum class FileAccess { Read, ReadWrite };

// Whether a name that is a symbolic link reaches the file it points to. A
// name listed as a regular file is opened without following one, so that a
// link put in its place later is refused (ELOOP) instead of followed.
enum class LinkRule { NoFollow, Follow };

// The rule for the name at index, given the ascending indices of the names a
// listing saw as links.
inline LinkRule LinkRuleAt(std::span<const std::uint32_t> links, std::size_t index)
{
    return std::binary_search(links.begin(), links.end(), static_cast<std::uint32_t>(index)) ? LinkRule::Follow
                                                                                             : LinkRule::NoFollow;
}

// A file as an open found it; error is the system's error number when it
// did not open. A file in use (EWOULDBLOCK) still tells which file it is.
struct OpenedFile {
    FileHandle handle = kInvalidFileHandle;
    int error = 0;
    FileIdentity identity;
    FileTimes times;
    std::int64_t size = 0;
    FileTime changed;  // the last status change

    bool IsOpen() const { return handle != kInvalidFileHandle; }
    FileStamp Stamp() const { return {identity, size, changed}; }
};

// What a set left behind. error is the system's error number where the set
// or its read-back failed; readBack is what the file holds afterwards, known
// whenever it could be read, also after a failure. Whether that is the time
// asked for, as finely as the volume keeps times, is the caller's to judge.
struct SetOutcome {
    int error = 0;
    FileTimes readBack;
    bool readBackKnown = false;
};

// The last-write times a volume can hold, where it can be told.
struct TimeLimits {
    FileTime earliest;
    FileTime latest;

    bool Hold(const FileTime& time) const { return !(time < earliest) && !(latest < time); }
};

// What one folder holds, read without following any link: its regular
// files and its folders, names as raw bytes in directory order. Links,
// FIFOs, sockets and devices are left out. error is the system's error
// number where the folder could not be opened or read whole.
struct FolderEntries {
    int error = 0;
    FileIdentity identity;  // the folder itself: its volume and its inode
    NameList files;
    NameList folders;
};

// How a walk reads a folder. The folder the user chose is reached as its
// path says, links and all; every folder below it only as a folder, and
// only on the chosen one's volume: another volume's folder is opened, known
// by its identity and left unread.
struct FolderRead {
    bool followLink = false;
    std::uint64_t device = 0;  // 0: any volume
};

// The files a run opens and the times it sets. An implementation keeps no
// state between calls, so several threads may call it at once, each on its
// own handles.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // A handle on a directory, held while its files are opened;
    // kInvalidDirectoryHandle when it cannot be had (every open in it fails).
    virtual DirectoryHandle OpenDirectory(const std::string& path) = 0;
    virtual void CloseDirectory(DirectoryHandle directory) = 0;
    // Opens the named entry of the directory (a name, raw bytes) only when it
    // is a regular file, exclusively: a file another program holds locked is
    // in use and does not open. Nothing else is ever opened, so a FIFO or a
    // device put in a file's place is never touched.
    virtual OpenedFile OpenFile(DirectoryHandle directory, std::string_view name, FileAccess access,
                                LinkRule links) = 0;
    // Sets only the last-write time; the access time stays as the open saw
    // it (given explicitly where the file system moved it or ignored a set
    // without it). Read back.
    virtual SetOutcome SetModifiedTime(FileHandle file, const FileTime& modified, const FileTimes& seen) = 0;
    // Never throws: files are let go of also where memory has run out.
    virtual void CloseFile(FileHandle file) = 0;

    // The same for several files at once: opened[i] is what OpenFile would
    // give for names[i] with links[i]. Opening or closing many together may
    // cost fewer calls than one by one; by default they go one by one.
    virtual void OpenFiles(DirectoryHandle directory, std::span<const std::string_view> names,
                           std::span<const LinkRule> links, FileAccess access, std::span<OpenedFile> opened)
    {
        for (std::size_t i = 0; i < names.size() && i < opened.size(); ++i) {
            opened[i] = OpenFile(directory, names[i], access, i < links.size() ? links[i] : LinkRule::Follow);
        }
    }
    virtual void CloseFiles(std::span<const FileHandle> files)
    {
        for (const FileHandle file : files) {
            CloseFile(file);
        }
    }

    // The entries of the folder at path (raw bytes, a full path), read as
    // how says. A stop set while it reads ends the read early with ECANCELED.
    virtual FolderEntries ReadFolderEntries(const std::string& path, const FolderRead& how,
                                            const std::atomic<bool>& stop) = 0;

    // The last-write times the directory's volume can hold, where it can
    // be told before a set (its format, or a limit a set ran into before);
    // nothing where that is unknown.
    virtual std::optional<TimeLimits> TimeLimitsOf(DirectoryHandle directory) = 0;
};

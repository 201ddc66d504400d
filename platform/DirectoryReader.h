#pragma once

#include "core/names/NameList.h"
#include "core/plans/FileSystem.h"

#include <atomic>
#include <cstdint>
#include <stop_token>
#include <string>

// Names in one directory, as raw bytes, read with readdir so that no name is
// lost to a text conversion. Symbolic links count as what they point to;
// dangling links and anything that is neither a regular file nor a directory
// (FIFOs, sockets, devices) are left out. "." and ".." are never listed.
struct DirectoryListing {
    NameList files;
    // The files that are symbolic links to a file, in the order read: the
    // change follows only these, so that a link put in a file's place later
    // is never followed.
    NameList fileLinks;
    NameList directories;
    int error = 0;  // errno of opening or reading the directory, 0 on success
    // The volume the directory was read on: a path read again on another
    // one had its volume taken away (unmounted) in between.
    std::uint64_t device = 0;
};

enum class DirectoryContent { Files, Directories, Both };

// Reads in directory order. A stop request ends the read early with the
// error ECANCELED, so that a read nobody waits for any more costs little.
DirectoryListing ReadDirectory(const std::string& path, DirectoryContent wanted, std::stop_token stop = {});

// Reads in directory order without following any link, the folder itself
// included (O_NOFOLLOW): only regular files and folders are listed, each by
// what readdir says it is, or its own status where readdir does not say.
// Nothing listed is ever opened. A stop ends the read early with ECANCELED.
FolderEntries ReadWithoutLinks(const std::string& path, const FolderRead& how, const std::atomic<bool>& stop);

// A handle on a directory, to look at its entries by name; -1 (errno set)
// when it cannot be opened. The caller closes it, and should not keep it
// longer than it needs it: an open handle keeps the volume from being unmounted.
int OpenDirectoryHandle(const std::string& path);

// The last-write time of the entry name (raw bytes) in the directory of the
// handle, a link counting as what it points to; false when it cannot be read.
bool LastWriteTimeAt(int directoryHandle, const std::string& name, std::int64_t& seconds);

// Whether path is a directory (a link to one counts as one).
bool IsDirectory(const std::string& path);

#pragma once

#include "core/NameList.h"

#include <stop_token>
#include <string>

// Names in one directory, as raw bytes, read with readdir so that no name is
// lost to a text conversion. Symbolic links count as what they point to;
// dangling links and anything that is neither a regular file nor a directory
// (FIFOs, sockets, devices) are left out. "." and ".." are never listed.
struct DirectoryListing {
    NameList files;
    NameList directories;
    int error = 0;  // errno of opening or reading the directory, 0 on success
};

enum class DirectoryContent { Files, Directories, Both };

// Reads in directory order. A stop request ends the read early with the
// error ECANCELED, so that a read nobody waits for any more costs little.
DirectoryListing ReadDirectory(const std::string& path, DirectoryContent wanted, std::stop_token stop = {});

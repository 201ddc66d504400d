#pragma once

#include <string>
#include <vector>

// Names in one directory, as raw bytes, read with readdir so that no name is
// lost to a text conversion. Symbolic links count as what they point to;
// dangling links and anything that is neither a regular file nor a directory
// (FIFOs, sockets, devices) are left out. "." and ".." are never listed.
struct DirectoryListing {
    std::vector<std::string> files;
    std::vector<std::string> directories;
    int error = 0;  // errno of opening or reading the directory, 0 on success
};

enum class DirectoryContent { Files, Directories, Both };

DirectoryListing ReadDirectory(const std::string& path, DirectoryContent wanted);

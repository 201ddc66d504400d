#pragma once

#include "core/plans/FileSet.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One folder a walk reached: the files in it the mask admits, in list
// order, or why it was not read.
struct WalkedFolder {
    FileSet files;  // Folder() is the full path, with its trailing "/"
    // Empty when the folder was read; otherwise what the preview says of it
    // (it could not be read, it is another volume, it was reached already).
    std::string problem;
};

// What a walk found below a folder, in tree order: a folder, then each of
// its subfolders in name order with everything below it.
struct FolderTree {
    std::string root;  // full path, with its trailing "/"
    std::vector<WalkedFolder> folders;

    std::size_t FileCount() const;
    // The folder's path below the root ("" for the root itself, else ending in "/").
    std::string_view Below(const WalkedFolder& folder) const;
};

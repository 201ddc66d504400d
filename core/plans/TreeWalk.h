#pragma once

#include "core/plans/FolderTree.h"

#include <atomic>
#include <cstddef>
#include <string>

class FileSystem;

// Finds every file below a folder that a mask admits, the way the file list
// shows one folder's: no hidden files, names in list order. Folders are read
// on helper threads, several at once (more where each read waits on a
// server), never following a link, never entering another volume mounted
// inside the tree nor a folder reached already; hidden folders only when
// asked. A folder that cannot be read is kept with its reason, and the rest
// goes on. The tree comes out in tree order, however the reads finish.
class TreeWalk {
public:
    TreeWalk(std::string root, std::string mask, bool hiddenFolders);

    // Walks on the calling thread and its helpers; returns once every folder
    // is read, or soon after stop is set (the tree is then incomplete).
    void Exec(FileSystem& files, const std::atomic<bool>& stop);

    // From any thread, while it walks: folders read and files found so far.
    std::size_t FoldersRead() const { return foldersRead_.load(std::memory_order_relaxed); }
    std::size_t FilesFound() const { return filesFound_.load(std::memory_order_relaxed); }
    // Once Exec has returned: whether every folder was read (not stopped).
    bool Complete() const { return complete_; }
    // Once Exec has returned: the tree, moved out.
    FolderTree TakeTree();

private:
    const std::string root_;
    const std::string mask_;
    const bool hiddenFolders_;
    std::atomic<std::size_t> foldersRead_{0};
    std::atomic<std::size_t> filesFound_{0};
    bool complete_ = false;
    FolderTree tree_;
};

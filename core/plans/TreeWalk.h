#pragma once

#include "core/names/FileMask.h"
#include "core/plans/FolderTree.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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
    ~TreeWalk();

    // Walks on the calling thread and its helpers; returns once every folder
    // is read, or soon after stop is set (the tree is then incomplete, and
    // holds only the folders read).
    void Exec(FileSystem& files, const std::atomic<bool>& stop);

    // From any thread, while it walks: folders read and files found so far.
    std::size_t FoldersRead() const { return foldersRead_.load(std::memory_order_relaxed); }
    std::size_t FilesFound() const { return filesFound_.load(std::memory_order_relaxed); }
    // Once Exec has returned: whether every folder was read (not stopped).
    bool Complete() const { return complete_; }
    // Once Exec has returned: the tree, moved out.
    FolderTree TakeTree();

private:
    struct Folder;

    // Reads folders until none is left to read and none is being read, or
    // stop is set.
    void Work();
    // Reads one folder and queues its subfolders.
    void Visit(Folder& folder);
    // More threads where the rule for the volume asks for them; under mutex_.
    void GrowTo(std::size_t threads);
    void NoteRead(std::int64_t nanoseconds, std::size_t names);
    // Whether the folder reached already with this identity comes before
    // folder in tree order, after claiming it for folder where it does not.
    bool ReachedBefore(const FileIdentity& identity, Folder& folder);
    void Flatten();

    const std::string root_;
    const FileMask mask_;
    const bool hiddenFolders_;
    std::atomic<std::size_t> foldersRead_{0};
    std::atomic<std::size_t> filesFound_{0};
    // The fastest read so far, per call it took (counted by names): how
    // long the volume makes a call wait.
    std::atomic<std::int64_t> fastestReadNs_{0};
    bool complete_ = false;
    FolderTree tree_;

    FileSystem* files_ = nullptr;
    const std::atomic<bool>* stop_ = nullptr;
    std::size_t processors_ = 1;
    std::unique_ptr<Folder> top_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by mutex_: folders waiting to be read (the last first, so
    // the walk goes deep and the queue stays short), those being read, all
    // folders found, and which folder has each identity.
    std::vector<Folder*> queue_;
    std::size_t busy_ = 0;
    std::size_t found_ = 0;
    std::map<std::pair<std::uint64_t, std::uint64_t>, Folder*> claims_;
    std::uint64_t rootDevice_ = 0;  // written before any subfolder is queued
    // Guarded by mutex_ too: the threads reading, this one with its helpers,
    // and whether more may start (not once the walk is over, nor after one
    // could not).
    std::vector<std::thread> helpers_;
    std::size_t threads_ = 1;
    bool mayGrow_ = true;
};

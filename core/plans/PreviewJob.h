#pragma once

#include "core/plans/FolderTree.h"
#include "core/plans/Plan.h"
#include "core/plans/PreviewRow.h"
#include "core/plans/RunObserver.h"
#include "core/plans/Selection.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class DirectorySession;
class Platform;
class PreviewRowSink;
class TreeWalk;

// Which tree a preview walks: every file below root that the mask admits.
struct TreeQuery {
    std::string root;
    std::string mask = "*.*";
    bool hiddenFolders = false;
};

// Reads what each selected file would get: its time now and, by the way
// asked for, its capture time (else the date in its name), the date in its
// name, or its own time shifted. Files are read several at once on threads
// of the job's own, as many as ThreadsOnVolume gives for the opens timed (a
// few on a local disk, many where each call waits on a server), each opened
// read-only and only when it is a regular file; only a header's bytes are
// read. Rows go to the sink in list order as soon as all before them are
// read.
//
// A preview of a whole tree walks it first (TreeWalk), then reads its files
// the same way, folder after folder in tree order, each row named by its
// path below the root; a folder the walk could not read or did not enter
// is a row of its own, with the reason.
//
// What the preview shows is what a change does: the plan sets exactly the
// times shown, and leaves alone a file whose time moved since it was read.
class PreviewJob {
public:
    PreviewJob(Selection selection, PreviewWay way, std::int64_t shiftNs = 0);
    PreviewJob(TreeQuery tree, PreviewWay way, std::int64_t shiftNs = 0);
    ~PreviewJob();

    // From any thread: the rows to read (files, and folders not read); 0
    // while a tree is still walked.
    std::size_t Total() const { return total_.load(); }
    // From any thread: a tree is walked, not yet read.
    bool Walking() const { return walking_.load(); }
    // From any thread: folders read and files found by the walk so far.
    std::size_t FoldersFound() const;
    std::size_t FilesFound() const;
    // The folders with files to read, once walked; 1 for a selection.
    std::size_t FolderCount() const { return folderCount_.load(); }
    // Folders the walk could not read or did not enter.
    std::size_t FoldersLeftOut() const { return foldersLeftOut_.load(); }

    // Reads every file on helpers, telling the sink of the rows on the
    // calling thread; returns once all are read or the observer asked to stop.
    void Exec(Platform& platform, RunObserver& observer, PreviewRowSink& sink);

    // From any thread: every file has been read.
    bool IsComplete() const;
    // The threads that read, once Exec has returned.
    std::size_t ReaderCount() const { return readerCount_; }

    // Once complete: the files that get a new time, with the time each had
    // when read, as a change; one plan for each folder with such files, in
    // tree order.
    std::vector<Plan> ToPlans() const;
    // The same for a selection, one folder's.
    Plan ToPlan() const;
    // Where the rows' names start: the selection's folder, or the tree's root.
    const std::string& Root() const { return tree_.root; }
    // Once walked: each folder's path below the root, which goes before the
    // names of its rows ("" for the root, else ending in "/").
    std::vector<std::string> FolderPaths() const;

private:
    class Reader;

    // Walks the tree on a thread of its own while the calling one watches
    // for a stop; false when stopped.
    bool Walk(Platform& platform, RunObserver& observer);
    void Index();
    void Work(Platform& platform);
    PreviewRow Read(Platform& platform, const DirectorySession& directory, std::size_t folder, std::size_t index);
    void NoteOpen(std::int64_t nanoseconds);
    // The folder a row belongs to.
    std::size_t FolderOf(std::size_t row) const;
    std::string_view NameOf(std::size_t row) const;

    FolderTree tree_;
    const PreviewWay way_;
    const std::int64_t shiftNs_;
    std::unique_ptr<TreeWalk> walk_;  // a tree not walked yet
    // Where each folder's rows start; a folder the walk could not read
    // has one row.
    std::vector<std::size_t> firstRow_;
    std::atomic<std::size_t> total_{0};
    std::atomic<bool> walking_{false};
    std::atomic<bool> indexed_{false};  // the rows to read are known
    std::atomic<std::size_t> folderCount_{0};
    std::atomic<std::size_t> foldersLeftOut_{0};

    std::atomic<std::size_t> next_{0};  // the next file a thread takes
    std::atomic<bool> stop_{false};
    std::atomic<std::int64_t> fastestOpenNs_{0};  // 0 until an open has been timed
    std::atomic<std::size_t> readerCount_{0};
    mutable std::mutex mutex_;
    std::condition_variable allRead_;  // the last row is in
    // Made by Exec. A row is written under mutex_ until it is ready; from
    // then on it is final and read without the lock.
    std::vector<PreviewRow> rows_;
    std::vector<bool> read_;      // guarded by mutex_
    std::size_t readyCount_ = 0;  // rows read in a row from the first; guarded
};

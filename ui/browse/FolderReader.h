#pragma once

#include "core/names/NameList.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

// What to read: the first directory of the candidates that can be read, its
// subfolders and its files.
struct FolderQuery {
    std::vector<std::string> candidates;
    std::string mask = "*.*";  // for the files
    // A path dropped from a file manager: a folder is read itself, a file
    // its folder (the candidates are then ignored). droppedNames are the
    // names to be selected there: should the mask hide one, "*.*" is used.
    std::string dropped;
    std::vector<std::string> droppedNames;

    bool operator==(const FolderQuery&) const = default;
};

struct FolderFailure {
    std::string directory;
    int error = 0;
    // The folder shown instead, when the one shown could no longer be read.
    std::string shownInstead;
    // The folder is still there, but the volume it showed was unmounted.
    bool volumeRemoved = false;
};

struct FolderContents {
    std::string directory;                // the candidate that was read; empty when none could be
    NameList directories;                 // sorted, hidden ones included
    NameList files;                       // sorted, only those the mask matches, no hidden ones
    NameList fileLinks;                   // the files that are links to a file, in byte order
    std::vector<FolderFailure> failures;  // the candidates tried before, in order
    std::uint64_t device = 0;             // the volume the directory was read on
    bool stopped = false;
    bool droppedFolder = false;  // the path dropped is a folder
    bool maskWidened = false;    // read with "*.*" so that every name dropped shows
};

// The names in byte order, to be looked up by a binary search.
NameList SortedBytewise(const NameList& names);

// The folder a full path is in ("/" for the root's entries).
std::string ParentOf(const std::string& path);

// Makes a drop a plain query: asks the file system whether the path dropped
// is a folder (then it is the one to read) or a file (then its folder, with
// "*.*" should the mask hide a name dropped). Sets what it learnt in contents.
FolderQuery LocateDrop(const FolderQuery& query, FolderContents& contents);

// Reads the candidates, filters and sorts; runs on a worker thread. A stop
// request ends it early. Drops are located first (LocateDrop).
FolderContents ReadFolder(const FolderQuery& query, std::stop_token stop = {});

using FolderReadFunction = std::function<FolderContents(const FolderQuery&, std::stop_token)>;

// Runs a folder read on a thread of its own and hands its answer back on the
// window's thread. Each read is numbered; starting one asks the one before
// to stop, and an answer whose number is not the latest is dropped. A read
// holds only what it owns (its query and a shared mailbox), so one that never
// returns blocks no later read and is simply left behind, also at exit.
//
// A read asked for again while the last read of that folder is still out
// (F5 on a share that does not answer, or going back to it) is handed to that
// read instead of another thread: should it be stuck, there is one stuck
// thread per folder, however often the user asks.
class FolderReader : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(FolderContents&)>;
    // A drop's folder, once the file system has said which it is.
    using Located = std::function<void(const std::string& folder)>;

    explicit FolderReader(FolderReadFunction read = ReadFolder, QObject* parent = nullptr);
    ~FolderReader() override;

    void Start(FolderQuery query, Done done, Located located = nullptr);
    // Drops the answer of the read running, if any.
    void Cancel();
    bool IsReading() const { return static_cast<bool>(done_); }

    struct Mailbox;
    struct Flight;

private:
    void Deliver(quint64 sequence, FolderContents& contents);
    void DeliverLocated(quint64 sequence, const std::string& folder);
    // Called with the mailbox's lock held.
    static void Abandon(Flight& flight);

    FolderReadFunction read_;
    std::shared_ptr<Mailbox> mailbox_;
    quint64 sequence_ = 0;
    Done done_;
    Located located_;
};

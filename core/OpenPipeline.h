#pragma once

#include "core/Platform.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

class DirectorySession;
class NameList;

// Opens the files of a run a few ahead of the one being set, on helper
// threads, and closes them after, so that the run's own thread only sets.
// The run takes the files strictly in list order; a file it never takes is
// closed untouched. Two names of one file (links) are never held at once: a
// file found in use while the run itself holds it is opened again once the
// run has let go of it.
//
// How far ahead follows what the run observes: where an open costs a few
// microseconds (a local disk) files are opened and handed over in small
// batches, since waking a thread costs more than an open; where each call
// waits on a server, tens of files are opened at once, each handed over as
// soon as it is open. Threads block on condition variables, never spin.
class OpenPipeline {
public:
    OpenPipeline(Platform& platform, const DirectorySession& directory, const NameList& names, FileAccess access);
    // Finishes, if the run has not.
    ~OpenPipeline();
    OpenPipeline(const OpenPipeline&) = delete;
    OpenPipeline& operator=(const OpenPipeline&) = delete;

    // The file at index, once its open has ended; indices strictly increase
    // from 0. A file that opened must be handed back with Close.
    OpenedFile Take(std::size_t index);
    // Closes a taken file on a helper thread.
    void Close(FileHandle file);
    // Opens nothing more, closes what was opened and not taken, and returns
    // once every file is closed and every helper has ended.
    void Finish();

    // The most files open or waiting to close at once, and the helpers that
    // ran: what the run made of the latency it saw.
    std::size_t DeepestLead() const;
    std::size_t HelperCount() const;

private:
    using SteadyClock = std::chrono::steady_clock;

    struct Slot {
        bool ready = false;
        OpenedFile file;
    };

    void HelperLoop();
    // Opens files first..first+count into their slots; how many opened.
    std::size_t OpenInto(std::size_t first, std::size_t count, std::vector<FileHandle>& closeLater);
    bool HasClosesLocked() const;
    bool MustCloseLocked() const;
    void Refill(std::size_t index);
    OpenedFile RetryInUse(std::size_t index, const OpenedFile& failed);
    std::size_t BusyLocked() const;
    std::size_t ClaimableLocked() const;
    bool RunCanGoLocked() const;
    bool DrainedLocked() const;
    void AdaptLocked();
    void NoteOpenCostLocked(double nanoseconds);
    void WakeHelpersLocked();
    void FlushClosesLocked();
    Slot& SlotOf(std::size_t index) { return slots_[index % slots_.size()]; }

    Platform& platform_;
    const DirectorySession& directory_;
    const NameList& names_;
    const FileAccess access_;
    const std::size_t total_;
    const std::size_t localHelpers_;

    mutable std::mutex mutex_;
    std::condition_variable workCondition_;   // helpers: something to open or close
    std::condition_variable readyCondition_;  // the run: its file is ready
    std::vector<Slot> slots_;
    std::vector<FileHandle> toClose_;      // files the run is done with
    std::vector<FileHandle> leftToClose_;  // handles the opens left behind
    std::vector<std::thread> helpers_;
    std::size_t wanted_ = 0;      // the first index not handed to the run yet
    std::size_t nextOpen_ = 0;    // the next index a helper opens
    std::size_t readyAhead_ = 0;  // opened and not handed over yet
    std::size_t opening_ = 0;     // opens under way
    std::size_t closing_ = 0;     // closes under way
    std::size_t idle_ = 0;        // helpers waiting for work
    std::size_t lead_ = 4;        // how many files may be open or closing at once
    std::size_t claimBatch_ = 1;  // files a helper opens before handing them over
    std::size_t runBatch_ = 1;    // ready files that wake a waiting run
    std::size_t closeBatch_ = 1;  // handles gathered before a helper closes them
    std::size_t deepestLead_ = 0;
    std::size_t helpersStarted_ = 0;
    bool runWaiting_ = false;
    bool runDraining_ = false;  // the run waits for every open and close under way to end
    bool runTakesAny_ = false;  // waited long enough for a batch: the file in hand will do
    bool paused_ = false;       // no new opens while the run waits for its own locks to go
    bool finishing_ = false;

    // Observed costs a file, smoothed, in nanoseconds: an open, a close, and
    // the run's own time between two files.
    double openCost_ = 0;
    double fastestOpen_ = 0;
    double closeCost_ = 0;
    double setCost_ = 0;

    // The run's own, touched by its thread alone: files handed over in one
    // batch, and closes gathered until it next takes the lock.
    std::vector<OpenedFile> inHand_;
    std::size_t inHandBase_ = 0;
    std::size_t inHandNext_ = 0;
    std::vector<FileHandle> runCloses_;
    std::vector<FileHandle> runLeft_;
    SteadyClock::time_point busySince_{};
};

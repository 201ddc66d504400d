#pragma once

#include "core/plans/FileSystem.h"
#include "core/plans/PipelineDepth.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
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
// How far ahead follows what the run observes (DepthFor). Threads block on
// condition variables, never spin.
class OpenPipeline {
public:
    // links: ascending indices of the names to open following a link.
    OpenPipeline(FileSystem& platform, const DirectorySession& directory, const NameList& names,
                 std::span<const std::uint32_t> links, FileAccess access);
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

private:
    using SteadyClock = std::chrono::steady_clock;

    // What the run's thread is doing, as the helpers see it.
    enum class RunState {
        Setting,       // busy with files in hand
        WaitingBatch,  // waits for its next file, and a few more with it
        WaitingOne,    // waited long enough: the file in hand alone will do
        Draining,      // found a file in use: waits for every open and close under way
        Retrying,      // opens that file again; nobody opens meanwhile
        Finishing,     // done: what is open goes back untouched
    };

    struct Slot {
        bool ready = false;
        OpenedFile file;
    };

    void HelperLoop();
    // Claims the next files if there are any to open now, opens them with
    // the lock let go and makes them ready; false when there were none.
    bool ClaimAndOpenLocked(std::unique_lock<std::mutex>& lock);
    // Closes what is waiting to be closed, with the lock let go.
    void CloseLocked(std::unique_lock<std::mutex>& lock);
    bool ShouldCloseLocked(std::size_t claimable) const;
    void Refill(std::size_t index);
    OpenedFile RetryInUse(std::size_t index, const OpenedFile& failed);
    std::size_t BusyLocked() const;
    std::size_t ReadyAheadLocked() const;  // opened and not handed over yet
    std::size_t ClaimableLocked() const;
    bool RunWaitsLocked() const;
    bool RunCanGoLocked() const;
    bool DrainedLocked() const;
    void AdaptLocked();
    void WakeHelpersLocked();
    void WakeRunLocked();
    void FlushClosesLocked();
    Slot& SlotOf(std::size_t index) { return slots_[index % slots_.size()]; }

    FileSystem& platform_;
    const DirectorySession& directory_;
    const NameList& names_;
    const std::span<const std::uint32_t> links_;
    const FileAccess access_;
    const std::size_t total_;
    const std::size_t processors_;

    mutable std::mutex mutex_;
    std::condition_variable workCondition_;   // helpers: something to open or close
    std::condition_variable readyCondition_;  // the run: its file is ready
    std::vector<Slot> slots_;
    std::vector<FileHandle> toClose_;  // files the run is done with
    std::vector<std::thread> helpers_;
    RunState state_ = RunState::Setting;
    PipelineDepth depth_;
    ObservedCosts costs_;
    std::size_t wanted_ = 0;    // the first index not handed to the run yet
    std::size_t nextOpen_ = 0;  // the next index to open
    std::size_t opening_ = 0;   // opens under way
    std::size_t closing_ = 0;   // closes under way
    std::size_t idle_ = 0;      // helpers waiting for work

    // The run's own, touched by its thread alone: files handed over in one
    // batch, and closes gathered until it next takes the lock.
    std::vector<OpenedFile> inHand_;
    std::size_t inHandBase_ = 0;
    std::size_t inHandNext_ = 0;
    std::vector<FileHandle> runCloses_;
    SteadyClock::time_point busySince_{};
};

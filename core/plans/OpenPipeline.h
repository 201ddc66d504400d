#pragma once

#include "core/plans/FileSystem.h"
#include "core/plans/PipelineDepth.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

class DirectorySession;
class HelperThreads;
class NameList;
struct VolumeRunState;

// Opens the files of a run a few ahead of the one being set, on helper
// threads, and closes them after, so that the run's own thread only sets.
// The run takes the files strictly in list order; a file it never takes is
// closed untouched. Two names of one file (links) are never held at once: a
// file found in use while the run itself holds it is opened again once the
// run has let go of it.
//
// How far ahead follows what the run observes (DepthFor). One of several
// folders' runs on a volume starts from what the run before observed, on the
// same helper threads. A helper with nothing to do goes back to those
// threads and is called again when there is, so that a run's end waits for
// no helper that is not in a call. Threads block on condition variables,
// never spin.
class OpenPipeline {
public:
    // links: ascending indices of the names to open following a link;
    // volume: what runs before it on the volume left, and what it leaves for
    // the next (none: a run of its own).
    OpenPipeline(FileSystem& platform, const DirectorySession& directory, const NameList& names,
                 std::span<const std::uint32_t> links, FileAccess access, VolumeRunState* volume = nullptr);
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
    // once every file is closed (one of several local folders': closed or
    // handed to the volume's helpers to close) and every helper has ended.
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

    // Opens and closes until there is nothing to do now.
    void HelperLoop();
    // Calls one more helper; false where no thread could be had.
    bool StartHelperLocked();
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
    // Calls helpers for what there is to open and close, but for the files
    // the run is about to open itself.
    void WakeHelpersLocked(std::size_t runTakes = 0);
    void WakeRunLocked();
    void FlushClosesLocked();
    // Hands what is to be closed to the volume's helpers, where that is theirs.
    void HandClosesOverLocked();
    Slot& SlotOf(std::size_t index) { return slots_[index % slots_.size()]; }

    FileSystem& platform_;
    const DirectorySession& directory_;
    const NameList& names_;
    const std::span<const std::uint32_t> links_;
    const FileAccess access_;
    const std::size_t total_;
    const std::size_t processors_;

    mutable std::mutex mutex_;
    std::condition_variable readyCondition_;  // the run: its file is ready
    std::condition_variable endedCondition_;  // Finish: the last helper has ended
    std::vector<Slot> slots_;
    std::vector<FileHandle> toClose_;  // files the run is done with
    VolumeRunState* volume_;
    std::unique_ptr<HelperThreads> ownThreads_;  // a run of its own's
    HelperThreads* threads_;
    std::size_t helpers_ = 1;  // helpers at work at most
    std::size_t running_ = 0;  // helpers called and not back yet
    bool mayGrow_ = true;      // not once a thread could not be had
    RunState state_ = RunState::Setting;
    PipelineDepth depth_;
    ObservedCosts costs_;
    std::size_t wanted_ = 0;    // the first index not handed to the run yet
    std::size_t nextOpen_ = 0;  // the next index to open
    std::size_t opening_ = 0;   // opens under way
    std::size_t closing_ = 0;   // closes under way

    // The run's own, touched by its thread alone: files handed over in one
    // batch, and closes gathered until it next takes the lock.
    std::vector<OpenedFile> inHand_;
    std::size_t inHandBase_ = 0;
    std::size_t inHandNext_ = 0;
    std::vector<FileHandle> runCloses_;
    SteadyClock::time_point busySince_{};
};

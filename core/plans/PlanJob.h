#pragma once

#include "core/plans/Plan.h"
#include "core/plans/RunObserver.h"
#include "core/plans/RunResult.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>

class FileSystem;
struct VolumeRunState;

// Runs one plan, whatever its target: files opened a few ahead on helper
// threads, set strictly in list order on the calling thread, each set read
// back with the access time kept. A change ends at the first file that
// cannot be opened or set, with no later file changed; a restore passes such
// a file over and keeps it to try again. A file no longer as the plan saw it
// (its time moved since, a link in its place) is left alone and named. A
// stop comes after the file in hand.
//
// The job owns its result. It is final as soon as the last set, a failure
// or a stop decides it (the observer hears ResultReady), before the files
// opened ahead are closed: a close or an open that never returns holds up
// nothing but the thread that made it. A window that gives up on a run stuck
// in a call takes what the run has done so far.
class PlanJob {
public:
    // volume: shared with the runs of other folders on the volume, one after
    // another (PlanSequenceJob); none for a run of its own.
    explicit PlanJob(std::shared_ptr<const Plan> plan, VolumeRunState* volume = nullptr);

    const Plan& GetPlan() const { return *plan_; }

    // Runs the plan on the calling thread, and returns once every file it
    // opened is closed (one of several folders': closed or left to the
    // volume's helpers to close). The result stays with the job.
    void Exec(FileSystem& platform, RunObserver& observer);

    // From any thread: the result once ready; asked before (a run given up
    // on), what the run has done so far, and from then on it records
    // nothing more. A restore's record keeps every file not given back yet,
    // the one in hand included.
    RunResult TakeResult();
    // From any thread: whether the result is final.
    bool IsResultReady() const;

private:
    class Run;

    std::shared_ptr<const Plan> plan_;
    VolumeRunState* const volume_;
    mutable std::mutex mutex_;
    RunResult result_;         // guarded by mutex_
    std::size_t reached_ = 0;  // files dealt with; guarded by mutex_
    bool ready_ = false;       // guarded by mutex_
    // Set under mutex_; read without it before each set, so that a run
    // given up on changes nothing more.
    std::atomic<bool> taken_{false};
};

#pragma once

#include "core/plans/Plan.h"
#include "core/plans/PlanJob.h"
#include "core/plans/RunObserver.h"
#include "core/plans/RunResult.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class FileSystem;

// Runs the plans of several folders as one run, each folder's by its own
// job, in the order given. A change ends with the first folder that fails
// or is stopped: no later folder is opened. A restore goes through every
// folder, keeping what it could not give back. Progress counts the files of
// all the folders, each file named by its path below root.
//
// Like a job of one folder, it owns its result: one for each folder reached,
// in order. A window that gives up on it while a file is in hand takes what
// it has done so far (a restore: every folder not given back yet, too), and
// no later folder starts.
class PlanSequenceJob {
public:
    // root: where the names told start; the first plan's folder when empty.
    explicit PlanSequenceJob(std::vector<Plan> plans, std::string root = {});

    std::size_t FolderCount() const { return plans_.size(); }
    const std::string& Root() const { return root_; }
    bool IsRestore() const;
    // Files over every folder.
    std::size_t Total() const { return total_; }

    void Exec(FileSystem& files, RunObserver& observer);

    // From any thread, as a job of one folder's.
    std::vector<RunResult> TakeResults();
    bool IsResultReady() const;

private:
    class Progress;

    // Takes the folder's result into results_ once it is final; true when
    // the run goes on to the next folder.
    bool TakeFolder(std::size_t index, PlanJob& job);

    // Shared with each folder's job as it runs, never copied.
    std::vector<std::shared_ptr<const Plan>> plans_;
    std::string root_;
    std::size_t total_ = 0;
    mutable std::mutex mutex_;
    std::vector<RunResult> results_;  // guarded by mutex_
    PlanJob* running_ = nullptr;      // the folder in hand, until its result is; guarded
    std::size_t reached_ = 0;         // folders started; guarded
    bool ready_ = false;              // guarded
    bool taken_ = false;              // guarded
};

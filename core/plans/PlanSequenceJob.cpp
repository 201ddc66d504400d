#include "core/plans/PlanSequenceJob.h"

#include "core/plans/ChangeMessages.h"
#include "core/plans/FileSystem.h"
#include "core/plans/ScopedFile.h"
#include "core/plans/VolumeRunState.h"

#include <utility>

// What each folder's job tells, told as part of the whole run: counts over
// every folder, names by their path below the root. A folder's result
// being final is the whole run's only once no folder follows it.
class PlanSequenceJob::Progress final : public RunObserver {
public:
    Progress(PlanSequenceJob& sequence, RunObserver& outer) : sequence_(sequence), outer_(outer) {}

    void Enter(std::size_t index, PlanJob& job, std::size_t doneBefore)
    {
        index_ = index;
        job_ = &job;
        doneBefore_ = doneBefore;
        const std::string& folder = sequence_.plans_[index]->files.Folder();
        prefix_ = folder.size() > sequence_.root_.size() ? folder.substr(sequence_.root_.size()) : std::string();
    }
    bool GoesOn() const { return goesOn_; }

    void Advance(std::size_t done, std::size_t /*total*/, std::string_view name) override
    {
        if (prefix_.empty()) {
            outer_.Advance(doneBefore_ + done, sequence_.total_, name);
            return;
        }
        path_.assign(prefix_).append(name);
        outer_.Advance(doneBefore_ + done, sequence_.total_, path_);
    }
    bool ShouldStop() override { return outer_.ShouldStop(); }
    void ResultReady() override
    {
        goesOn_ = sequence_.TakeFolder(index_, *job_);
        if (!goesOn_) {
            outer_.ResultReady();
        }
    }

private:
    PlanSequenceJob& sequence_;
    RunObserver& outer_;
    std::size_t index_ = 0;
    PlanJob* job_ = nullptr;
    std::size_t doneBefore_ = 0;
    std::string prefix_;
    std::string path_;
    bool goesOn_ = false;
};

PlanSequenceJob::PlanSequenceJob(std::vector<Plan> plans, std::string root) : root_(std::move(root))
{
    plans_.reserve(plans.size());
    for (Plan& plan : plans) {
        total_ += plan.Size();
        plans_.push_back(std::make_shared<const Plan>(std::move(plan)));
    }
    if (root_.empty() && !plans_.empty()) {
        root_ = plans_.front()->files.Folder();
    }
}

bool PlanSequenceJob::IsRestore() const
{
    return !plans_.empty() && plans_.front()->purpose == Plan::Purpose::Restore;
}

void PlanSequenceJob::Exec(FileSystem& files, RunObserver& observer)
{
    // Every folder lies on one volume (a walk enters no other): a time it
    // cannot hold is refused before the first folder changes, not at the
    // folder where it first occurs.
    if (plans_.size() > 1 && !IsRestore()) {
        const DirectorySession first(files, plans_.front()->files.Folder());
        if (const std::optional<TimeLimits> limits = first.Limits()) {
            for (const std::shared_ptr<const Plan>& plan : plans_) {
                if (!plan->FitsIn(*limits)) {
                    const std::lock_guard<std::mutex> lock(mutex_);
                    RunResult refused;
                    refused.failure = RunFailure{kDateSetFailed, false, true, false};
                    results_.push_back(std::move(refused));
                    ready_ = true;
                    observer.ResultReady();
                    return;
                }
            }
        }
    }
    Progress progress(*this, observer);
    std::size_t doneBefore = 0;
    // Every folder lies on one volume: each goes on from what the one before
    // learned of it, on the same helpers.
    VolumeRunState volume;
    for (std::size_t i = 0; i < plans_.size(); ++i) {
        PlanJob job(plans_[i], &volume);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (taken_) {
                return;
            }
            running_ = &job;
            reached_ = i + 1;
        }
        progress.Enter(i, job, doneBefore);
        job.Exec(files, progress);
        if (!progress.GoesOn()) {
            return;
        }
        doneBefore += plans_[i]->Size();
    }
}

bool PlanSequenceJob::TakeFolder(std::size_t index, PlanJob& job)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    running_ = nullptr;  // its result is in hand: only closes are left
    if (taken_) {
        return false;
    }
    RunResult result = job.TakeResult();
    const bool last = index + 1 == plans_.size();
    const bool goesOn = !last && !result.stopped && (IsRestore() || !result.failure);
    results_.push_back(std::move(result));
    if (!goesOn) {
        ready_ = true;
    }
    return goesOn;
}

std::vector<RunResult> PlanSequenceJob::TakeResults()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (taken_) {
        return {};
    }
    taken_ = true;
    if (!ready_) {
        if (IsRestore()) {
            // Folders not reached yet are not given back yet.
            for (std::size_t i = reached_; i < plans_.size(); ++i) {
                RunResult rest;
                rest.restore = true;
                rest.undo = plans_[i]->RecordFrom(0);
                results_.push_back(std::move(rest));
            }
        }
        // The folder in hand comes last, as the one the run ended in: what
        // its job has done so far.
        if (running_ != nullptr) {
            results_.push_back(running_->TakeResult());
        }
    }
    return std::move(results_);
}

bool PlanSequenceJob::IsResultReady() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return ready_;
}

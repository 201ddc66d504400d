#include "ui/run/RunController.h"

#include "core/dates/Clock.h"
#include "core/plans/PlanJob.h"
#include "core/plans/Platform.h"
#include "core/plans/UserNotifier.h"
#include "ui/run/ProgressTracker.h"
#include "ui/run/RunJob.h"
#include "ui/run/RunSummary.h"

#include <utility>

RunController::RunController(UserNotifier& notifier, std::shared_ptr<Platform> platform, Clock& clock,
                             ProgressTracker& tracker, QObject* parent)
    : QObject(parent), notifier_(notifier), platform_(std::move(platform)), clock_(clock), tracker_(tracker)
{
}

bool RunController::IsBusy() const
{
    return !job_.isNull();
}

bool RunController::IsChangingFiles() const
{
    return IsBusy() && !job_->IsStopping() && job_->ChangesFiles();
}

RunJob* RunController::StartJob(const QString& action, bool onlyReads,
                                std::function<void(Platform&, RunObserver&)> work)
{
    auto* job = new RunJob(action, onlyReads ? RunJob::StopMode::AtOnce : RunJob::StopMode::AfterFileInHand, platform_,
                           std::move(work), this);
    job_ = job;
    // The tracker first: its window is gone before any message of the end shows.
    tracker_.Track(job);
    return job;
}

void RunController::JobDone(RunJob* job)
{
    if (job_ == job) {
        job_ = nullptr;
    }
    job->deleteLater();
    emit JobEnded();
}

bool RunController::Closing()
{
    if (closeWhenIdle_) {
        emit ReadyToClose();
        return true;
    }
    return false;
}

void RunController::Change(Selection selection)
{
    // One job at a time.
    if (IsBusy()) {
        notifier_.WarningSound();
        return;
    }
    if (dialog_ == nullptr || selection.Empty()) {
        return;
    }
    if (!selection.StartsFromFile()) {
        Confirm(std::move(selection), clock_.Now());
        return;
    }
    // The file's date may take as long as its share likes: read on a worker,
    // with the progress window and its 中止 should it take a while.
    auto shared = std::make_shared<Selection>(std::move(selection));
    auto value = std::make_shared<StartValue>();
    RunJob* job = StartJob(QStringLiteral("日付を読み込んでいます"), true,
                           [shared, value](Platform& platform, RunObserver& observer) {
                               observer.Advance(0, 1, shared->files[0]);
                               *value = ReadStartValue(*shared, platform);
                           });
    connect(job, &RunJob::Finished, this, [this, job, shared, value] {
        JobDone(job);
        if (job->WasAbandoned()) {
            emit StatusChanged(RunSummary::StartValueCancelled());
            Closing();
            return;
        }
        if (Closing()) {
            return;
        }
        if (const std::string error = job->Error(); !error.empty()) {
            notifier_.ShowError(error);
        } else if (!value->value) {
            notifier_.ShowError(value->failure);
        } else {
            Confirm(std::move(*shared), *value->value);
        }
    });
    job->Start();
}

void RunController::Confirm(Selection selection, const DateTime& start)
{
    std::optional<Plan> plan = ConfirmChange(std::move(selection), start, *dialog_, clock_.Now(), *platform_);
    if (plan) {
        StartPlan(QStringLiteral("日付を変更しています"), std::move(*plan));
    }
}

void RunController::Apply(Plan plan)
{
    if (IsBusy()) {
        notifier_.WarningSound();
        return;
    }
    StartPlan(QStringLiteral("日付を変更しています"), std::move(plan));
}

void RunController::Undo()
{
    if (IsBusy() || lastChange_.Empty()) {
        notifier_.WarningSound();
        if (!IsBusy()) {
            // Many desktops mute the bell, and Wayland has none.
            emit StatusChanged(RunSummary::NothingToUndo());
        }
        return;
    }
    // The record goes to the run: its result gives back what is left.
    Plan plan = Plan::Restore(std::exchange(lastChange_, ChangeRecord()));
    StartPlan(QStringLiteral("日付を元に戻しています"), std::move(plan));
}

void RunController::StartPlan(const QString& action, Plan plan)
{
    // The worker and the window share the job: a worker left behind in a
    // call keeps what it uses, and the window takes the result.
    auto planJob = std::make_shared<PlanJob>(std::make_shared<const Plan>(std::move(plan)));
    RunJob* job = StartJob(action, false,
                           [planJob](Platform& platform, RunObserver& observer) { planJob->Exec(platform, observer); });
    connect(job, &RunJob::Finished, this, [this, job, planJob] { RunEnded(job, *planJob); });
    job->Start();
}

void RunController::RunEnded(RunJob* job, PlanJob& plan)
{
    JobDone(job);
    const bool restore = plan.GetPlan().purpose == Plan::Purpose::Restore;
    const RunSummary::Kind summary = restore ? RunSummary::Kind::Restore : RunSummary::Kind::Change;
    const std::size_t total = plan.GetPlan().Size();
    const RunJob::Progress progress = job->CurrentProgress();
    // Given up on only while a file is in hand: once the result is final,
    // a close that hangs changes nothing of it.
    const bool givenUp = job->WasAbandoned() && !plan.IsResultReady();
    RunResult result = plan.TakeResult();
    if (const std::string error = job->Error(); !error.empty()) {
        result.failure = RunFailure{error, false};
    }
    // A restore counts the files it gave back, not those it passed over.
    const std::size_t done = restore ? result.newTimes.Size() : result.done;
    if (givenUp) {
        // What the worker did to the file in hand is unknown; every file
        // whose set came back is in the record all the same.
        result.unsettled.Add(progress.name);
        emit StatusChanged(RunSummary::Abandoned(summary, done, total, progress.name));
    } else if (result.failure && result.failure->beyondVolume) {
        emit StatusChanged(RunSummary::BeyondVolume());
    } else if (result.failure && result.failure->fileLeftChanged) {
        emit StatusChanged(RunSummary::FailedLeftChanged(summary, done, total, progress.name));
    } else if (result.failure) {
        emit StatusChanged(RunSummary::Failed(summary, done, total, progress.name));
    } else if (result.stopped) {
        emit StatusChanged(RunSummary::Stopped(summary, done, total));
    } else if (restore) {
        emit StatusChanged(RunSummary::Restored(done, result.changedSince.size(), result.skipped.size()));
    } else if (result.undo.Empty()) {
        // Every file had its time already (the dialog confirmed unedited):
        // nothing was written, and nothing is claimed.
        emit StatusChanged(RunSummary::NothingChanged());
    } else {
        emit StatusChanged(RunSummary::Completed(summary, done));
    }
    if (result.newTimes.Size() > 0) {
        emit TimesChanged(result.newTimes);
    }
    if (!result.unsettled.Empty()) {
        emit TimesUnsettled(plan.GetPlan().files.Folder(), result.unsettled);
    }
    // A change replaces what can be taken back, once it has changed a file:
    // one that changed nothing leaves the last real change to Ctrl+Z. A
    // restore keeps only what it has not given back yet, so that Ctrl+Z can
    // try those again.
    if (restore || !result.undo.Empty()) {
        lastChange_ = std::move(result.undo);
    }
    if (!givenUp) {
        ReportRunResult(result, notifier_);
    }
    emit RunFinished();
    Closing();
}

bool RunController::CloseWhenIdle()
{
    if (!IsBusy()) {
        return true;
    }
    closeWhenIdle_ = true;
    job_->Stop();
    return false;
}

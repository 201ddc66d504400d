#include "ui/run/RunController.h"

#include "core/Clock.h"
#include "core/Platform.h"
#include "core/UserNotifier.h"
#include "ui/run/ProgressTracker.h"
#include "ui/run/RunJob.h"
#include "ui/run/RunSummary.h"

#include <utility>

namespace {

// The one job that changes no file: reading the start value.
QString ReadingAction()
{
    return QStringLiteral("日付を読み込んでいます");
}

RunSummary::Kind SummaryKind(bool change)
{
    return change ? RunSummary::Kind::Change : RunSummary::Kind::Restore;
}

}  // namespace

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
    return IsBusy() && !job_->IsStopping() && job_->Action() != ReadingAction();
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
}

bool RunController::Closing()
{
    if (closeWhenIdle_) {
        emit ReadyToClose();
        return true;
    }
    return false;
}

void RunController::Change(const FileBrowser& browser)
{
    // One job at a time.
    if (IsBusy()) {
        notifier_.WarningSound();
        return;
    }
    if (dialog_ == nullptr) {
        return;
    }
    std::optional<ChangeRequest> request = TakeSelection(browser);
    if (!request) {
        return;
    }
    if (!request->StartsFromFile()) {
        Confirm(std::move(*request), clock_.Now());
        return;
    }
    // The file's date may take as long as its share likes: read on a worker,
    // with the progress window and its 中止 should it take a while.
    auto shared = std::make_shared<ChangeRequest>(std::move(*request));
    auto value = std::make_shared<StartValue>();
    RunJob* job = StartJob(ReadingAction(), true, [shared, value](Platform& platform, RunObserver& observer) {
        observer.Advance(0, 1, shared->names[0]);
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

void RunController::Confirm(ChangeRequest request, const DateTime& start)
{
    std::optional<ChangePlan> plan = ConfirmChange(std::move(request), start, *dialog_, clock_.Now());
    if (!plan) {
        return;
    }
    auto shared = std::make_shared<const ChangePlan>(std::move(*plan));
    auto result = std::make_shared<RunResult>();
    RunJob* job = StartJob(QStringLiteral("日付を変更しています"), false,
                           [shared, result](Platform& platform, RunObserver& observer) {
                               *result = ApplyChange(*shared, platform, observer);
                           });
    connect(job, &RunJob::Finished, this,
            [this, job, shared, result] { RunEnded(job, Kind::Change, shared->names.Size(), *result); });
    job->Start();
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
    // Handed to the run, not copied: its result gives back what is left.
    auto record = std::make_shared<const ChangeRecord>(std::exchange(lastChange_, ChangeRecord()));
    auto result = std::make_shared<RunResult>();
    RunJob* job = StartJob(QStringLiteral("日付を元に戻しています"), false,
                           [record, result](Platform& platform, RunObserver& observer) {
                               *result = RestoreChange(*record, platform, observer);
                           });
    connect(job, &RunJob::Finished, this,
            [this, job, record, result] { RunEnded(job, Kind::Restore, record->Size(), *result); });
    job->Start();
}

void RunController::RunEnded(RunJob* job, Kind kind, std::size_t total, RunResult& result)
{
    JobDone(job);
    const RunSummary::Kind summary = SummaryKind(kind == Kind::Change);
    const RunJob::Progress progress = job->CurrentProgress();
    if (job->WasAbandoned()) {
        // The worker still holds the run: what it did to the file in hand,
        // and so what could be taken back, is unknown.
        lastChange_ = ChangeRecord();
        emit StatusChanged(RunSummary::Abandoned(summary, progress.done, total, progress.name));
        emit RunFinished();
        Closing();
        return;
    }
    if (const std::string error = job->Error(); !error.empty()) {
        result.failure = RunFailure{error, false};
    }
    // A restore counts the files it gave back, not those it passed over.
    const std::size_t done = kind == Kind::Change ? result.done : result.newTimes.Size();
    if (result.failure) {
        emit StatusChanged(RunSummary::Failed(summary, done, total, progress.name));
    } else if (result.stopped) {
        emit StatusChanged(RunSummary::Stopped(summary, done, total));
    } else if (kind == Kind::Restore) {
        emit StatusChanged(RunSummary::Restored(done, result.changedSince.size(), result.skipped.size()));
    } else {
        emit StatusChanged(RunSummary::Completed(summary, done));
    }
    if (result.newTimes.Size() > 0) {
        emit TimesChanged(result.newTimes);
    }
    // A change replaces what can be taken back; a restore keeps only what it
    // has not given back yet, so that Ctrl+Z can try those again.
    lastChange_ = std::move(result.undo);
    ReportRunResult(result, notifier_);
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

#include "ui/run/RunController.h"

#include "core/dates/Clock.h"
#include "core/plans/Platform.h"
#include "core/plans/UserNotifier.h"
#include "ui/preview/PreviewCommand.h"
#include "ui/run/ProgressTracker.h"
#include "ui/run/RunJob.h"
#include "ui/run/RunSummary.h"

#include <QWidget>

#include <algorithm>
#include <optional>
#include <utility>

RunController::RunController(UserNotifier& notifier, std::shared_ptr<Platform> platform, Clock& clock,
                             ProgressTracker& tracker, QWidget* window)
    : QObject(window), notifier_(notifier), platform_(std::move(platform)), clock_(clock), tracker_(tracker),
      command_(*this, *platform_, clock_, notifier_, *this),
      previews_(new PreviewCommand(
          notifier_, *this,
          [this](std::vector<Plan> plans, std::string root) { Apply(std::move(plans), std::move(root)); }, window,
          this))
{
}

bool RunController::IsBusy() const
{
    return !job_.isNull() && step_ != Step::ReadPreview;
}

bool RunController::IsChangingFiles() const
{
    return IsBusy() && !job_->IsStopping() && job_->ChangesFiles();
}

bool RunController::Idle()
{
    if (!job_.isNull() || previews_->IsOpen()) {
        notifier_.WarningSound();
        return false;
    }
    return true;
}

void RunController::RunTask(Step step, std::unique_ptr<Task> task, Then<Task> then)
{
    const QString action = step == Step::ReadStartValue || step == Step::ReadPreview
                               ? QStringLiteral("日付を読み込んでいます")
                           : step == Step::Restore ? QStringLiteral("日付を元に戻しています")
                                                   : QStringLiteral("日付を変更しています");
    // A read may take as long as its share likes, and changes nothing: it is
    // given up on at once.
    const RunJob::StopMode stop = step == Step::ReadStartValue || step == Step::ReadPreview
                                      ? RunJob::StopMode::AtOnce
                                      : RunJob::StopMode::AfterFileInHand;
    auto* job = new RunJob(action, stop, platform_, std::move(task), this);
    job_ = job;
    step_ = step;
    // The start value is read with the progress window and its 中止 should
    // it take a while; the preview window tells how its own reading goes.
    if (step != Step::ReadPreview) {
        // The tracker first: its window is gone before any message of the end shows.
        tracker_.Track(job);
    }
    connect(job, &RunJob::Finished, this, [this, job, then = std::move(then)] {
        JobDone(job);
        then(job->GetTask(), {job->WasAbandoned(), job->Error(), job->CurrentProgress().name, closeWhenIdle_});
        Closing();
    });
    job->Start();
}

void RunController::StopStep()
{
    if (job_) {
        job_->Stop();
    }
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
    if (Idle() && dialog_ != nullptr) {
        command_.Change(std::move(selection), *dialog_);
    }
}

void RunController::Preview(Selection selection, PreviewWay way, std::int64_t shiftNs)
{
    if (!selection.Empty() && Idle()) {
        previews_->Start(std::move(selection), way, shiftNs);
    }
}

void RunController::Shift(Selection selection)
{
    if (selection.Empty() || !Idle()) {
        return;
    }
    if (const std::optional<std::int64_t> offset = previews_->AskShift()) {
        Preview(std::move(selection), PreviewWay::Shift, *offset);
    }
}

void RunController::Preview(TreeQuery tree, PreviewWay way, std::int64_t shiftNs)
{
    if (!tree.root.empty() && Idle()) {
        previews_->Start(std::move(tree), way, shiftNs);
    }
}

void RunController::Shift(TreeQuery tree)
{
    if (tree.root.empty() || !Idle()) {
        return;
    }
    if (const std::optional<std::int64_t> offset = previews_->AskShift()) {
        Preview(std::move(tree), PreviewWay::Shift, *offset);
    }
}

void RunController::Apply(std::vector<Plan> plans, std::string root)
{
    if (Idle()) {
        command_.Run(std::move(plans), std::move(root));
    }
}

void RunController::Undo()
{
    if (!Idle()) {
        return;
    }
    if (lastChange_.empty()) {
        notifier_.WarningSound();
        // Many desktops mute the bell, and Wayland has none.
        emit StatusChanged(RunSummary::NothingToUndo());
        return;
    }
    // The record goes to the run: its result gives back what is left.
    std::vector<Plan> plans;
    plans.reserve(lastChange_.size());
    for (const ChangeRecord& record : lastChange_) {
        plans.push_back(Plan::Restore(record));
    }
    lastChange_.clear();
    command_.Run(std::move(plans), undoRoot_);
}

void RunController::StartValueCancelled()
{
    emit StatusChanged(RunSummary::StartValueCancelled());
}

void RunController::RunEnded(ChangeCommand::Outcome& outcome)
{
    using Summary = ChangeCommand::Summary;
    const RunSummary::Kind kind = outcome.restore ? RunSummary::Kind::Restore : RunSummary::Kind::Change;
    const std::size_t done = outcome.done;
    const std::size_t total = outcome.total;
    const std::size_t folders = outcome.folders;
    const std::string& name = outcome.nameInHand;
    std::size_t changedSince = 0;
    std::size_t skipped = 0;
    for (const RunResult& result : outcome.results) {
        changedSince += result.changedSince.size();
        skipped += result.skipped.size();
    }
    switch (outcome.summary) {
    case Summary::Abandoned:
        emit StatusChanged(RunSummary::Abandoned(kind, done, total, name));
        break;
    case Summary::BeyondVolume:
        emit StatusChanged(RunSummary::BeyondVolume());
        break;
    case Summary::FailedLeftChanged:
        emit StatusChanged(RunSummary::FailedLeftChanged(kind, done, total, name));
        break;
    case Summary::Failed:
        emit StatusChanged(RunSummary::Failed(kind, done, total, name));
        break;
    case Summary::Stopped:
        emit StatusChanged(RunSummary::Stopped(kind, done, total));
        break;
    case Summary::Restored:
        // Files left alone matter more than the folders: the line holds one or the other.
        emit StatusChanged(changedSince + skipped == 0
                               ? RunSummary::InFolders(folders, RunSummary::Restored(done, 0, 0))
                               : RunSummary::Restored(done, changedSince, skipped));
        break;
    case Summary::NothingChanged:
        emit StatusChanged(RunSummary::NothingChanged());
        break;
    case Summary::Completed:
        emit StatusChanged(RunSummary::InFolders(folders, RunSummary::Completed(kind, done)));
        break;
    }
    for (const RunResult& result : outcome.results) {
        if (result.newTimes.Size() > 0) {
            emit TimesChanged(result.newTimes);
        }
        if (!result.unsettled.Empty()) {
            emit TimesUnsettled(result.newTimes.directory, result.unsettled);
        }
    }
    // A change replaces what can be taken back, once it has changed a file:
    // one that changed nothing leaves the last real change to Ctrl+Z. A
    // restore keeps only what it has not given back yet, so that Ctrl+Z can
    // try those again.
    const bool changed = std::any_of(outcome.results.begin(), outcome.results.end(),
                                     [](const RunResult& result) { return !result.undo.Empty(); });
    if (outcome.restore || changed) {
        lastChange_.clear();
        for (RunResult& result : outcome.results) {
            if (!result.undo.Empty()) {
                lastChange_.push_back(std::move(result.undo));
            }
        }
        if (!outcome.restore) {
            undoRoot_ = outcome.root;
        }
    }
}

void RunController::RunReported()
{
    emit RunFinished();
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

#include "ui/preview/PreviewCommand.h"

#include "core/PreviewJob.h"
#include "core/UserNotifier.h"
#include "ui/preview/TPreviewForm.h"
#include "ui/preview/TShiftForm.h"
#include "ui/run/RunController.h"
#include "ui/run/RunJob.h"

#include <QTimer>
#include <QWidget>

#include <utility>

namespace {

// The preview's rows come in at a pace the eye can follow.
constexpr int kPollMs = 100;

}  // namespace

PreviewCommand::PreviewCommand(UserNotifier& notifier, std::shared_ptr<Platform> platform, RunController& runs,
                               QWidget* window)
    : QObject(window), notifier_(notifier), platform_(std::move(platform)), runs_(runs), window_(window),
      poll_(new QTimer(this))
{
    poll_->setInterval(kPollMs);
    connect(poll_, &QTimer::timeout, this, &PreviewCommand::TakeRows);
}

void PreviewCommand::Shift(Selection selection)
{
    if (selection.Empty() || IsBusy() || runs_.IsBusy()) {
        if (!selection.Empty()) {
            notifier_.WarningSound();
        }
        return;
    }
    if (const std::optional<std::int64_t> offset = TShiftForm::Ask(notifier_, window_)) {
        Start(std::move(selection), PreviewWay::Shift, *offset);
    }
}

void PreviewCommand::Start(Selection selection, PreviewWay way, std::int64_t shiftNs)
{
    if (selection.Empty()) {
        return;
    }
    // One thing at a time, as for 変更.
    if (IsBusy() || runs_.IsBusy()) {
        notifier_.WarningSound();
        return;
    }
    const std::size_t total = selection.names.Size();
    job_ = std::make_shared<PreviewJob>(std::move(selection), way, shiftNs);
    auto* form = new TPreviewForm(window_);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form_ = form;
    form->SetTotal(total);
    connect(form, &TPreviewForm::Accepted, this, [this] {
        const std::shared_ptr<PreviewJob> job = job_;
        Close();
        runs_.Apply(job->ToPlan());
    });
    connect(form, &TPreviewForm::Cancelled, this, &PreviewCommand::Close);
    // Reading changes nothing: stopping it gives up at once.
    const std::shared_ptr<PreviewJob> job = job_;
    reading_ = new RunJob(
        QStringLiteral("日付を読み込んでいます"), RunJob::StopMode::AtOnce, platform_,
        [job](Platform& platform, RunObserver& observer) { job->Exec(platform, observer); }, this);
    connect(reading_, &RunJob::Finished, this, &PreviewCommand::ReadingEnded);
    form->Open();
    reading_->Start();
    poll_->start();
}

void PreviewCommand::TakeRows()
{
    if (form_ && job_) {
        if (std::vector<PreviewRow> rows = job_->TakeReadyRows(); !rows.empty()) {
            form_->Append(std::move(rows));
        }
    }
}

void PreviewCommand::ReadingEnded()
{
    RunJob* reading = reading_;
    if (reading == nullptr) {
        return;
    }
    reading_ = nullptr;
    reading->deleteLater();
    poll_->stop();
    if (reading->WasAbandoned() || !form_) {
        return;
    }
    if (const std::string error = reading->Error(); !error.empty()) {
        Close();
        notifier_.ShowError(error);
        return;
    }
    TakeRows();
    if (job_->IsComplete()) {
        form_->SetComplete();
    }
}

void PreviewCommand::Close()
{
    poll_->stop();
    if (reading_) {
        reading_->Stop();
    }
    if (form_) {
        // Closed from its own signal: deleted once control is back in the loop.
        form_->hide();
        form_->deleteLater();
    }
    form_ = nullptr;
}

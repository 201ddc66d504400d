#include "ui/preview/PreviewCommand.h"

#include "core/plans/PreviewJob.h"
#include "core/plans/UserNotifier.h"
#include "ui/preview/PreviewFeed.h"
#include "ui/preview/TPreviewForm.h"
#include "ui/preview/TShiftForm.h"
#include "ui/run/RunController.h"
#include "ui/run/RunJob.h"
#include "ui/widgets/CloseKeys.h"

#include <QTimer>
#include <QWidget>

#include <utility>

namespace {

// The preview's rows come in at a pace the eye can follow.
constexpr int kPollMs = 100;
// While rows wait, the next batch follows this soon.
constexpr int kCatchUpMs = 10;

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
    TShiftForm form(notifier_, window_);
    CloseKeys::EndProgramFrom(&form, window_);
    if (form.ShowModal() == QDialog::Accepted) {
        Start(std::move(selection), PreviewWay::Shift, form.OffsetNanoseconds());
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
    const std::size_t total = selection.files.Size();
    job_ = std::make_shared<PreviewJob>(std::move(selection), way, shiftNs);
    feed_ = std::make_shared<PreviewFeed>();
    readingEnded_ = false;
    auto* form = new TPreviewForm(window_);
    form->setAttribute(Qt::WA_DeleteOnClose);
    CloseKeys::EndProgramFrom(form, window_);
    form_ = form;
    form->SetTotal(total);
    connect(form, &TPreviewForm::Accepted, this, [this] {
        const std::shared_ptr<PreviewJob> job = job_;
        Close();
        runs_.Apply(job->ToPlan());
    });
    connect(form, &TPreviewForm::Cancelled, this, &PreviewCommand::Close);
    // Reading changes nothing: stopping it gives up at once. The worker
    // keeps the job and the feed should it be left behind.
    const std::shared_ptr<PreviewJob> job = job_;
    const std::shared_ptr<PreviewFeed> feed = feed_;
    reading_ = new RunJob(
        QStringLiteral("日付を読み込んでいます"), RunJob::StopMode::AtOnce, platform_,
        [job, feed](Platform& platform, RunObserver& observer) { job->Exec(platform, observer, *feed); }, this);
    connect(reading_, &RunJob::Finished, this, &PreviewCommand::ReadingEnded);
    form->Open();
    reading_->Start();
    poll_->start();
}

void PreviewCommand::TakeRows()
{
    if (!form_ || !feed_) {
        poll_->stop();
        return;
    }
    if (PreviewModel::Batch batch = feed_->Take(kMostRowsAtOnce); !batch.rows.empty()) {
        form_->Append(std::move(batch));
    }
    const bool more = feed_->Waiting() > 0;
    if (readingEnded_ && !more) {
        poll_->stop();
        if (job_->IsComplete()) {
            form_->SetComplete();
        }
        return;
    }
    const int interval = more ? kCatchUpMs : kPollMs;
    if (poll_->interval() != interval || !poll_->isActive()) {
        poll_->start(interval);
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
    if (reading->WasAbandoned() || !form_) {
        poll_->stop();
        return;
    }
    if (const std::string error = reading->Error(); !error.empty()) {
        Close();
        notifier_.ShowError(error);
        return;
    }
    // Every row is made; the rest go in batch by batch, then the end.
    readingEnded_ = true;
    TakeRows();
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

#include "ui/preview/PreviewCommand.h"

#include "core/plans/PreviewJob.h"
#include "core/plans/UserNotifier.h"
#include "ui/preview/PreviewFeed.h"
#include "ui/preview/TPreviewForm.h"
#include "ui/preview/TShiftForm.h"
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

// The files read for a preview. The window takes the rows and the plan
// from the job and the feed after the reading has ended, and a reading
// given up on while in a call keeps them until the call returns: both hold
// them.
class PreviewCommand::Reading final : public OffThread::Task {
public:
    Reading(std::shared_ptr<PreviewJob> job, std::shared_ptr<PreviewFeed> feed)
        : job_(std::move(job)), feed_(std::move(feed))
    {
    }

    void Exec(Platform& platform, RunObserver& observer) override { job_->Exec(platform, observer, *feed_); }

private:
    std::shared_ptr<PreviewJob> job_;
    std::shared_ptr<PreviewFeed> feed_;
};

PreviewCommand::PreviewCommand(UserNotifier& notifier, OffThread& offThread, Confirmed confirmed, QWidget* window,
                               QObject* parent)
    : QObject(parent), notifier_(notifier), offThread_(offThread), confirmed_(std::move(confirmed)), window_(window),
      poll_(new QTimer(this))
{
    poll_->setInterval(kPollMs);
    connect(poll_, &QTimer::timeout, this, &PreviewCommand::TakeRows);
}

std::optional<std::int64_t> PreviewCommand::AskShift()
{
    TShiftForm form(notifier_, window_);
    CloseKeys::EndProgramFrom(&form, window_);
    if (form.ShowModal() == QDialog::Accepted) {
        return form.OffsetNanoseconds();
    }
    return std::nullopt;
}

void PreviewCommand::Start(Selection selection, PreviewWay way, std::int64_t shiftNs)
{
    Start(std::make_shared<PreviewJob>(std::move(selection), way, shiftNs), false);
}

void PreviewCommand::Start(TreeQuery tree, PreviewWay way, std::int64_t shiftNs)
{
    Start(std::make_shared<PreviewJob>(std::move(tree), way, shiftNs), true);
}

void PreviewCommand::Start(std::shared_ptr<PreviewJob> reading, bool tree)
{
    const std::size_t total = reading->Total();
    job_ = std::move(reading);
    feed_ = std::make_shared<PreviewFeed>();
    readingEnded_ = false;
    tree_ = tree;
    treeTold_ = false;
    auto* form = new TPreviewForm(window_);
    form->setAttribute(Qt::WA_DeleteOnClose);
    CloseKeys::EndProgramFrom(form, window_);
    form_ = form;
    if (tree) {
        form->SetFound(0, 0);
    } else {
        form->SetTotal(total);
    }
    connect(form, &TPreviewForm::Accepted, this, [this] {
        const std::shared_ptr<PreviewJob> job = job_;
        Close();
        confirmed_(job->ToPlans(), job->Root());
    });
    connect(form, &TPreviewForm::Cancelled, this, &PreviewCommand::Close);
    form->Open();
    reading_ = true;
    offThread_.Run(OffThread::Step::ReadPreview, std::make_unique<Reading>(job_, feed_),
                   [this](Reading&, const OffThread::Ended& ended) { ReadingEnded(ended); });
    poll_->start();
}

void PreviewCommand::TakeRows()
{
    if (!form_ || !feed_) {
        poll_->stop();
        return;
    }
    if (tree_ && !treeTold_) {
        if (job_->Walking()) {
            form_->SetFound(job_->FoldersFound(), job_->FilesFound());
        } else if (job_->Total() > 0 || readingEnded_) {
            // Files to read: the folders left out are rows, never files.
            form_->SetTreeTotal(job_->Total() - job_->FoldersLeftOut(), job_->FolderCount(), job_->FolderPaths());
            treeTold_ = true;
        }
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

void PreviewCommand::ReadingEnded(const OffThread::Ended& ended)
{
    reading_ = false;
    if (ended.givenUp || !form_) {
        poll_->stop();
        return;
    }
    if (!ended.error.empty()) {
        Close();
        notifier_.ShowError(ended.error);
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
        offThread_.StopStep();
    }
    if (form_) {
        // Closed from its own signal: deleted once control is back in the loop.
        form_->hide();
        form_->deleteLater();
    }
    form_ = nullptr;
}

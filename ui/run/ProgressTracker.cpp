/*
 * Follows one job at a time with two timers. Track starts the single-shot delay; if the job is
 * still going when it fires, Show opens the form and starts the repeating refresh, which polls the
 * job's progress. The job's Finished or destroyed signal leads to Hide, which ends both.
 */
#include "ui/run/ProgressTracker.h"

#include "ui/run/RunJob.h"
#include "ui/run/TProgressForm.h"

#include <QTimer>
#include <QWidget>

ProgressTracker::ProgressTracker(QWidget* window)
    : QObject(window), window_(window), form_(new TProgressForm(window)), delay_(new QTimer(this)),
      refresh_(new QTimer(this))
{
    delay_->setSingleShot(true);
    delay_->setInterval(kDelayMs);
    connect(delay_, &QTimer::timeout, this, &ProgressTracker::Show);
    refresh_->setInterval(kRefreshMs);
    connect(refresh_, &QTimer::timeout, this, &ProgressTracker::Refresh);
    connect(form_, &TProgressForm::StopRequested, this, [this] {
        if (job_) {
            job_->Stop();
        }
    });
}

void ProgressTracker::Track(RunJob* job)
{
    if (job_) {
        disconnect(job_, nullptr, this, nullptr);
    }
    job_ = job;
    form_->SetAction(job->Action());
    // A stop asked for elsewhere (a closing window) shows here as well.
    connect(job, &RunJob::Stopping, form_, &TProgressForm::ShowStopping);
    connect(job, &RunJob::NotAnswering, form_, &TProgressForm::ShowNotAnswering);
    connect(job, &RunJob::Finished, this, &ProgressTracker::Hide);
    connect(job, &QObject::destroyed, this, &ProgressTracker::Hide);
    delay_->start();
}

void ProgressTracker::Show()
{
    if (!job_ || job_->IsFinished()) {
        return;
    }
    // Filled before it is shown, so the form does not open with an earlier job's numbers.
    Refresh();
    form_->move(window_->geometry().center() - QPoint(form_->width() / 2, form_->height() / 2));
    form_->show();
    refresh_->start();
}

void ProgressTracker::Refresh()
{
    if (!job_) {
        return;
    }
    const RunJob::Progress progress = job_->CurrentProgress();
    form_->SetProgress(progress.done, progress.total, progress.name);
}

void ProgressTracker::Hide()
{
    // A job that ends after 300 ms stops the 500 ms delay here, so its form never opens.
    delay_->stop();
    refresh_->stop();
    form_->hide();
}

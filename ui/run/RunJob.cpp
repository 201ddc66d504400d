#include "ui/run/RunJob.h"

#include "core/plans/Platform.h"

#include <QMetaObject>
#include <QTimer>

#include <atomic>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

// Everything the worker touches. The window's side and the worker each hold
// it; whichever lets go last frees it.
struct RunJob::Shared {
    std::shared_ptr<Platform> platform;
    std::unique_ptr<OffThread::Task> task;
    std::atomic<bool> stop{false};
    mutable std::mutex mutex;
    Progress progress;  // guarded by mutex
    std::string error;  // guarded by mutex
    // Set under mutex once the window no longer waits for the worker; from
    // then on the worker tells nobody that it ended.
    bool abandoned = false;
    RunJob* job = nullptr;  // guarded by mutex; valid while not abandoned
};

namespace {

std::atomic<int> workersOut{0};

}  // namespace

int RunJob::WorkersOut()
{
    return workersOut;
}

class RunJob::Observer final : public RunObserver {
public:
    explicit Observer(Shared& shared) : shared_(shared) {}

    void Advance(std::size_t done, std::size_t total, std::string_view name) override
    {
        const std::lock_guard<std::mutex> lock(shared_.mutex);
        shared_.progress.done = done;
        shared_.progress.total = total;
        shared_.progress.name.assign(name);
    }
    bool ShouldStop() override { return shared_.stop; }
    void ResultReady() override
    {
        const std::lock_guard<std::mutex> lock(shared_.mutex);
        if (!shared_.abandoned) {
            QMetaObject::invokeMethod(shared_.job, &RunJob::ResultReady, Qt::QueuedConnection);
        }
    }

private:
    Shared& shared_;
};

RunJob::RunJob(QString action, StopMode stopMode, std::shared_ptr<Platform> platform,
               std::unique_ptr<OffThread::Task> task, QObject* parent)
    : QObject(parent), action_(std::move(action)), stopMode_(stopMode), shared_(std::make_shared<Shared>())
{
    shared_->platform = std::move(platform);
    shared_->task = std::move(task);
    shared_->job = this;
    notAnswering_ = new QTimer(this);
    notAnswering_->setSingleShot(true);
    notAnswering_->setInterval(kNotAnsweringMs);
    connect(notAnswering_, &QTimer::timeout, this, &RunJob::NotAnswering);
    giveUp_ = new QTimer(this);
    giveUp_->setSingleShot(true);
    giveUp_->setInterval(kGiveUpMs);
    connect(giveUp_, &QTimer::timeout, this, &RunJob::Abandon);
    settle_ = new QTimer(this);
    settle_->setSingleShot(true);
    settle_->setInterval(kSettleMs);
    connect(settle_, &QTimer::timeout, this, &RunJob::Ended);
}

RunJob::~RunJob()
{
    shared_->stop = true;
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->abandoned = true;
    shared_->job = nullptr;
}

void RunJob::Start()
{
    if (state_ != State::Ready) {
        return;
    }
    state_ = State::Running;
    // Detached from the start: no path, not even the end of the program,
    // ever joins a worker that may be stuck in a call.
    ++workersOut;
    std::thread([shared = shared_] {
        Observer observer(*shared);
        std::string error;
        // Nothing may escape a worker thread; what would have ended the
        // program is reported like any failure.
        try {
            shared->task->Exec(*shared->platform, observer);
        } catch (const std::bad_alloc&) {
            error = "メモリが足りません。";
        } catch (const std::exception& caught) {
            error = caught.what();
        } catch (...) {
            error = "不明なエラーが発生しました。";
        }
        {
            const std::lock_guard<std::mutex> lock(shared->mutex);
            shared->error = std::move(error);
            if (!shared->abandoned) {
                // Queued to the window's thread; dropped with the job should
                // it be deleted first.
                QMetaObject::invokeMethod(shared->job, &RunJob::Ended, Qt::QueuedConnection);
            }
        }
        --workersOut;
    }).detach();
}

void RunJob::Stop()
{
    if (state_ != State::Running) {
        return;
    }
    state_ = State::Stopping;
    shared_->stop = true;
    emit Stopping();
    if (stopMode_ == StopMode::AtOnce) {
        Abandon();
        return;
    }
    notAnswering_->start();
    giveUp_->start();
}

RunJob::Progress RunJob::CurrentProgress() const
{
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->progress;
}

std::string RunJob::Error() const
{
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->error;
}

OffThread::Task& RunJob::GetTask() const
{
    return *shared_->task;
}

void RunJob::Abandon()
{
    if (IsFinished()) {
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->abandoned = true;
        shared_->job = nullptr;
    }
    // Should the worker have ended just now, its news finds the job finished.
    Finish(State::Abandoned);
}

void RunJob::ResultReady()
{
    // Closes normally end within microseconds, and a job that waits for them
    // lets the next one find every file free; one that hangs is not waited for.
    if (!IsFinished()) {
        settle_->start();
    }
}

void RunJob::Ended()
{
    Finish(State::Finished);
}

void RunJob::Finish(State end)
{
    if (IsFinished()) {
        return;
    }
    state_ = end;
    notAnswering_->stop();
    giveUp_->stop();
    settle_->stop();
    emit Finished();
}

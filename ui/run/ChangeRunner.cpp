#include "ui/run/ChangeRunner.h"

#include <QMetaObject>

#include <exception>
#include <new>

class ChangeRunner::Observer final : public RunObserver {
public:
    explicit Observer(ChangeRunner& runner) : runner_(runner) {}

    void Advance(std::size_t done, std::size_t total, std::string_view name) override
    {
        const std::lock_guard<std::mutex> lock(runner_.progressMutex_);
        runner_.progress_.done = done;
        runner_.progress_.total = total;
        runner_.progress_.name.assign(name);
    }
    bool ShouldStop() override { return runner_.stop_; }

private:
    ChangeRunner& runner_;
};

ChangeRunner::ChangeRunner(Platform& platform, QObject* parent) : QObject(parent), platform_(platform)
{
}

ChangeRunner::~ChangeRunner()
{
    stop_ = true;
    Join();
}

void ChangeRunner::Start(Work work, Done done)
{
    stop_ = false;
    {
        const std::lock_guard<std::mutex> lock(progressMutex_);
        progress_ = {};
    }
    worker_ = std::thread([this, work = std::move(work), done = std::move(done)]() mutable {
        Observer observer(*this);
        auto result = std::make_shared<RunResult>();
        // Nothing may escape a worker thread; what would have ended the
        // program is reported like any failure (the files in hand are closed
        // by then).
        try {
            *result = work(platform_, observer);
        } catch (const std::bad_alloc&) {
            result->failure = RunFailure{"メモリが足りません。", false};
        } catch (const std::exception& error) {
            result->failure = RunFailure{error.what(), false};
        } catch (...) {
            result->failure = RunFailure{"不明なエラーが発生しました。", false};
        }
        // Back on the window's thread: the worker has ended, so join it before
        // the result is shown, and let the next run start from there.
        QMetaObject::invokeMethod(
            this,
            [this, result, done = std::move(done)] {
                Join();
                done(std::move(*result));
            },
            Qt::QueuedConnection);
    });
}

ChangeRunner::Progress ChangeRunner::CurrentProgress() const
{
    const std::lock_guard<std::mutex> lock(progressMutex_);
    return progress_;
}

void ChangeRunner::Join()
{
    if (worker_.joinable()) {
        worker_.join();
    }
}

#pragma once

#include "core/ChangeRun.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class Platform;

// Runs one change or restore at a time on a worker thread, so the window
// keeps painting and answering while files are changed. The platform is the
// run's alone while it goes. Progress is kept for the window to read when it
// likes; a flood of per-file signals would only slow a million-file run.
class ChangeRunner : public QObject {
    Q_OBJECT
public:
    using Work = std::function<RunResult(Platform&, RunObserver&)>;
    using Done = std::function<void(RunResult)>;

    struct Progress {
        std::size_t done = 0;
        std::size_t total = 0;
        std::string name;
    };

    explicit ChangeRunner(Platform& platform, QObject* parent = nullptr);
    // Stops a run still going after its file in hand, and waits for it.
    ~ChangeRunner() override;

    bool IsRunning() const { return worker_.joinable(); }
    // Starts work; done gets the result on this object's thread once the
    // worker has ended and every file is closed. Callers start no second run
    // while one is going.
    void Start(Work work, Done done);
    // Asks the run to end after the file in hand.
    void Stop() { stop_ = true; }
    Progress CurrentProgress() const;

private:
    class Observer;

    void Join();

    Platform& platform_;
    std::thread worker_;
    std::atomic<bool> stop_{false};
    mutable std::mutex progressMutex_;
    Progress progress_;
};

#include "core/plans/HelperThreads.h"

#include <utility>

HelperThreads::~HelperThreads()
{
    std::vector<std::thread> threads;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
        threads.swap(threads_);
    }
    workCondition_.notify_all();
    for (std::thread& thread : threads) {
        thread.join();
    }
}

void HelperThreads::Run(std::function<void()> work)
{
    std::unique_lock<std::mutex> lock(mutex_);
    work_.push_back(std::move(work));
    if (idle_ >= work_.size()) {
        lock.unlock();
        workCondition_.notify_one();
        return;
    }
    try {
        threads_.emplace_back([this] { Loop(); });
    } catch (...) {
        work_.pop_back();
        throw;
    }
}

void HelperThreads::Loop()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        ++idle_;
        workCondition_.wait(lock, [this] { return ending_ || !work_.empty(); });
        --idle_;
        if (work_.empty()) {
            return;  // ending, nothing left
        }
        std::function<void()> work = std::move(work_.front());
        work_.pop_front();
        lock.unlock();
        work();
        lock.lock();
    }
}

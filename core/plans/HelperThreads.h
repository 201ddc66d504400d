#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Threads kept for work that comes and goes: a run over a tree's folders
// lends the same helpers to each folder's pipeline in turn, instead of
// starting and joining threads for every folder (which here cost 30–240 µs
// a thread, more than a small folder's opens).
class HelperThreads {
public:
    HelperThreads() = default;
    // Waits for the work under way to end, then ends every thread.
    ~HelperThreads();
    HelperThreads(const HelperThreads&) = delete;
    HelperThreads& operator=(const HelperThreads&) = delete;

    // Runs work on an idle thread, or on a new one; throws std::system_error
    // where none can be started, as std::thread does.
    void Run(std::function<void()> work);

private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable workCondition_;
    std::deque<std::function<void()>> work_;  // guarded by mutex_
    std::size_t idle_ = 0;                    // guarded by mutex_
    bool ending_ = false;                     // guarded by mutex_
    std::vector<std::thread> threads_;        // guarded by mutex_
};

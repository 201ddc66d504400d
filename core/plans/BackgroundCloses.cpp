#include "core/plans/BackgroundCloses.h"

#include "core/plans/HelperThreads.h"

#include <system_error>
#include <utility>

BackgroundCloses::~BackgroundCloses()
{
    std::unique_lock<std::mutex> lock(mutex_);
    endedCondition_.wait(lock, [this] { return pending_ == 0; });
}

void BackgroundCloses::Close(FileSystem& files, std::vector<FileHandle> handles)
{
    if (handles.empty()) {
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ++pending_;
    }
    try {
        threads_.Run([this, &files, handles] {
            files.CloseFiles(handles);
            Ended();
        });
    } catch (const std::system_error&) {
        files.CloseFiles(handles);
        Ended();
    }
}

bool BackgroundCloses::WaitFor(std::chrono::steady_clock::duration limit)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return endedCondition_.wait_for(lock, limit, [this] { return pending_ == 0; });
}

void BackgroundCloses::Ended()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    --pending_;
    endedCondition_.notify_all();
}

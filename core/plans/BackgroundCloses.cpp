#include "core/plans/BackgroundCloses.h"

#include "core/plans/HelperThreads.h"
#include "core/plans/PipelineDepth.h"

#include <system_error>
#include <utility>

namespace {

// A helper's wake-up costs about as much as closing a dozen files here.
constexpr std::size_t kFilesWorthAHelper = 4 * kFileBatch;

}  // namespace

BackgroundCloses::~BackgroundCloses()
{
    CloseGathered();
    std::unique_lock<std::mutex> lock(mutex_);
    endedCondition_.wait(lock, [this] { return pending_ == 0; });
}

void BackgroundCloses::Close(FileSystem& files, std::vector<FileHandle> handles)
{
    files_ = &files;
    if (gathered_.empty()) {
        gathered_ = std::move(handles);
    } else {
        gathered_.insert(gathered_.end(), handles.begin(), handles.end());
    }
    if (gathered_.size() >= kFilesWorthAHelper) {
        Send(std::exchange(gathered_, {}));
    }
}

void BackgroundCloses::Send(std::vector<FileHandle> handles)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ++pending_;
    }
    try {
        threads_.Run([this, files = files_, handles] {
            files->CloseFiles(handles);
            Ended();
        });
    } catch (const std::system_error&) {
        files_->CloseFiles(handles);
        Ended();
    }
}

void BackgroundCloses::CloseGathered()
{
    if (!gathered_.empty()) {
        files_->CloseFiles(gathered_);
        gathered_.clear();
    }
}

bool BackgroundCloses::WaitFor(std::chrono::steady_clock::duration limit)
{
    CloseGathered();
    std::unique_lock<std::mutex> lock(mutex_);
    return endedCondition_.wait_for(lock, limit, [this] { return pending_ == 0; });
}

void BackgroundCloses::Ended()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    --pending_;
    endedCondition_.notify_all();
}

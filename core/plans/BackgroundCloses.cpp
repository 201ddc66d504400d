#include "core/plans/BackgroundCloses.h"

#include "core/plans/HelperThreads.h"

#include <utility>

namespace {

// Hand-overs under way at most: the files in them are counted in no
// folder's lead, so a volume whose closes turn out slow holds up the run
// rather than pile up descriptors.
constexpr std::size_t kMostUnderWay = 2;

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
        try {
            gathered_.insert(gathered_.end(), handles.begin(), handles.end());
        } catch (...) {
            // No memory to gather them: closed here, which loses nothing.
            files.CloseFiles(handles);
            return;
        }
    }
    if (gathered_.size() >= kFilesWorthAHelper) {
        SendGathered();
    }
}

void BackgroundCloses::SendGathered()
{
    if (!gathered_.empty()) {
        Send(std::exchange(gathered_, {}));
    }
}

void BackgroundCloses::Send(std::vector<FileHandle> handles)
{
    {
        std::unique_lock<std::mutex> lock(mutex_);
        endedCondition_.wait(lock, [this] { return pending_ < kMostUnderWay; });
        ++pending_;
    }
    try {
        threads_.Run([this, files = files_, handles] {
            const EndsWhenDone ends(*this);
            files->CloseFiles(handles);
        });
    } catch (...) {
        // No thread, or no memory for the hand-over (which then queued
        // nothing): closed here.
        const EndsWhenDone ends(*this);
        files_->CloseFiles(handles);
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

#pragma once

#include "ui/browse/FolderReader.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

// Folder reads that wait while their folder is held, as on a share that has
// stopped answering: a held read ignores stop requests, like a call stuck in
// the kernel. The state is shared with the reads, so a read still held when
// the test ends is let go safely.
class ReadGate {
public:
    ReadGate() = default;
    ReadGate(const ReadGate&) = delete;
    ReadGate& operator=(const ReadGate&) = delete;
    ~ReadGate() { ReleaseAll(); }

    FolderReadFunction Function() const
    {
        return [state = state_](const FolderQuery& query, std::stop_token stop) {
            // A drop comes here located: the folder to read is its candidate.
            const std::string folder = query.candidates.empty() ? std::string() : query.candidates.front();
            {
                std::unique_lock lock(state->lock);
                if (state->held.count(folder) != 0) {
                    ++state->waiting[folder];
                    state->changed.notify_all();
                    state->changed.wait(lock, [&] { return state->held.count(folder) == 0; });
                    --state->waiting[folder];
                }
            }
            FolderContents contents = ReadFolder(query, stop);
            const std::lock_guard lock(state->lock);
            ++state->finished[folder];
            return contents;
        };
    }

    void Hold(const std::string& folder)
    {
        const std::lock_guard lock(state_->lock);
        state_->held.insert(folder);
    }
    void Release(const std::string& folder)
    {
        const std::lock_guard lock(state_->lock);
        state_->held.erase(folder);
        state_->changed.notify_all();
    }
    void ReleaseAll()
    {
        const std::lock_guard lock(state_->lock);
        state_->held.clear();
        state_->changed.notify_all();
    }
    // How many reads of folder are waiting now.
    int Waiting(const std::string& folder) const
    {
        const std::lock_guard lock(state_->lock);
        const auto found = state_->waiting.find(folder);
        return found == state_->waiting.end() ? 0 : found->second;
    }

    // How many reads of folder have ended.
    int Finished(const std::string& folder) const
    {
        const std::lock_guard lock(state_->lock);
        const auto found = state_->finished.find(folder);
        return found == state_->finished.end() ? 0 : found->second;
    }

private:
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        std::set<std::string> held;
        std::map<std::string, int> waiting;
        std::map<std::string, int> finished;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

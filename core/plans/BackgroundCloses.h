#pragma once

#include "core/plans/FileSystem.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

class HelperThreads;

// The last closes of a folder's run, done on the volume's helpers while the
// next folder's run sets, instead of on the run's own thread between the two.
// Waited for before the whole run ends, and by a run that finds a file in
// use (it may be another name of a file still being closed).
class BackgroundCloses {
public:
    explicit BackgroundCloses(HelperThreads& threads) : threads_(threads) {}
    // Waits for every close handed over.
    ~BackgroundCloses();
    BackgroundCloses(const BackgroundCloses&) = delete;
    BackgroundCloses& operator=(const BackgroundCloses&) = delete;

    // Closes the files on a helper; on this thread where none can be had.
    void Close(FileSystem& files, std::vector<FileHandle> handles);
    // Waits at most for limit until every close handed over has ended;
    // false when some has not.
    bool WaitFor(std::chrono::steady_clock::duration limit);

private:
    void Ended();

    HelperThreads& threads_;
    std::mutex mutex_;
    std::condition_variable endedCondition_;
    std::size_t pending_ = 0;  // guarded by mutex_
};

#pragma once

#include "core/plans/FileSystem.h"
#include "core/plans/PipelineDepth.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

class HelperThreads;

// The last closes of a folder's run, done on the volume's helpers while the
// next folder's run sets, instead of on the run's own thread between the two.
// Small folders' closes are gathered until there are enough to be worth a
// helper's wake-up, or until a folder comes that takes longer than one.
// Done before the whole run ends, and before a run that finds a file in use
// tries it again (it may be another name of a file still waiting to be
// closed).
class BackgroundCloses {
public:
    explicit BackgroundCloses(HelperThreads& threads) : threads_(threads) {}
    // Closes what is gathered and waits for every close handed over.
    ~BackgroundCloses();
    BackgroundCloses(const BackgroundCloses&) = delete;
    BackgroundCloses& operator=(const BackgroundCloses&) = delete;

    // From the run's thread: closes the files on a helper, once there are
    // enough; on this thread where no helper can be had.
    void Close(FileSystem& files, std::vector<FileHandle> handles);
    // From the run's thread, as a folder of files starts that takes longer
    // than a helper's wake-up: what is gathered goes to a helper now rather
    // than stay open (and locked) all through it.
    void SendGathered();
    // From the run's thread: closes what is gathered, then waits at most for
    // limit until every close handed over has ended; false when some has not.
    bool WaitFor(std::chrono::steady_clock::duration limit);

    // A helper's wake-up costs about as much as a dozen closes here: four
    // batches are well worth one, and keep the wake-ups rare.
    static constexpr std::size_t kFilesWorthAHelper = 4 * kFileBatch;

private:
    // Counts a hand-over as ended however its close ends.
    class EndsWhenDone {
    public:
        explicit EndsWhenDone(BackgroundCloses& closes) : closes_(closes) {}
        ~EndsWhenDone() { closes_.Ended(); }
        EndsWhenDone(const EndsWhenDone&) = delete;
        EndsWhenDone& operator=(const EndsWhenDone&) = delete;

    private:
        BackgroundCloses& closes_;
    };

    void Send(std::vector<FileHandle> handles);
    void CloseGathered();
    void Ended();

    HelperThreads& threads_;
    FileSystem* files_ = nullptr;       // the run's
    std::vector<FileHandle> gathered_;  // the run's thread's own
    std::mutex mutex_;
    std::condition_variable endedCondition_;
    std::size_t pending_ = 0;  // guarded by mutex_
};

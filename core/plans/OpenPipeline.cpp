#include "core/plans/OpenPipeline.h"

#include "core/names/NameList.h"
#include "core/plans/ScopedFile.h"
#include "core/plans/VolumeRunState.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace {

// Slots for files between the one the run takes and the last one opened:
// more than the deepest lead.
constexpr std::size_t kSlots = 256;
// How long a waiting run holds out for a batch before the file in hand
// alone will do.
constexpr auto kBatchWait = std::chrono::milliseconds(2);
// How long a run that found a file in use waits for the calls under way to
// end before it tries again all the same: a call on another file that never
// returns must not hold the run.
constexpr auto kDrainWait = std::chrono::seconds(1);

void Smooth(double& average, double sample)
{
    average = average == 0 ? sample : average + (sample - average) / 8;
}

double NanosecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

OpenPipeline::OpenPipeline(FileSystem& platform, const DirectorySession& directory, const NameList& names,
                           std::span<const std::uint32_t> links, FileAccess access, VolumeRunState* volume)
    : platform_(platform), directory_(directory), names_(names), links_(links), access_(access), total_(names.Size()),
      processors_(std::max(1u, std::thread::hardware_concurrency())), slots_(kSlots), volume_(volume),
      ownThreads_(volume != nullptr ? nullptr : std::make_unique<HelperThreads>()),
      threads_(volume != nullptr ? &volume->threads : ownThreads_.get())
{
    if (volume_ != nullptr) {
        // A folder after another on the volume starts at the depth the one
        // before ended at, not one file at a time: a tree's folders of a
        // hundred files would otherwise spend much of their run learning it.
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            costs_ = volume_->learned;
            AdaptLocked();
        }
        // The small folders' files before it are not kept open all through it.
        if (total_ >= BackgroundCloses::kFilesWorthAHelper) {
            volume_->closes.SendGathered();
        }
    }
    // The first files the run opens itself (Refill); helpers are called
    // once there is more to open or something to close.
}

bool OpenPipeline::StartHelperLocked()
{
    try {
        threads_->Run([this] { HelperLoop(); });
    } catch (const std::system_error&) {
        // Goes on with the helpers there are; the run opens and closes what they do not.
        helpers_ = running_;
        mayGrow_ = false;
        return false;
    }
    ++running_;
    return true;
}

OpenPipeline::~OpenPipeline()
{
    Finish();
}

std::size_t OpenPipeline::BusyLocked() const
{
    return nextOpen_ - wanted_ + toClose_.size() + closing_;
}

std::size_t OpenPipeline::ReadyAheadLocked() const
{
    // Every file between the run's and the next to open is ready but those
    // still being opened: a claim becomes ready all at once, under the lock.
    return nextOpen_ - wanted_ - opening_;
}

std::size_t OpenPipeline::ClaimableLocked() const
{
    const bool paused = state_ == RunState::Draining || state_ == RunState::Retrying || state_ == RunState::Finishing;
    if (paused || nextOpen_ >= total_) {
        return 0;
    }
    const std::size_t busy = BusyLocked();
    const std::size_t room = depth_.lead > busy ? depth_.lead - busy : 0;
    // Whole batches only, but the last files and a run waiting on an empty
    // pipeline take what there is.
    const std::size_t batch = std::min(depth_.claimBatch, total_ - nextOpen_);
    if (room >= batch) {
        return batch;
    }
    return nextOpen_ == wanted_ ? std::min<std::size_t>(1, room) : 0;
}

bool OpenPipeline::RunWaitsLocked() const
{
    return state_ == RunState::WaitingBatch || state_ == RunState::WaitingOne || state_ == RunState::Draining;
}

bool OpenPipeline::RunCanGoLocked() const
{
    return slots_[wanted_ % slots_.size()].ready &&
           (ReadyAheadLocked() >= depth_.runBatch || opening_ == 0 || state_ == RunState::WaitingOne);
}

bool OpenPipeline::DrainedLocked() const
{
    return opening_ == 0 && closing_ == 0 && toClose_.empty();
}

bool OpenPipeline::ShouldCloseLocked(std::size_t claimable) const
{
    // Closed many at once where that saves calls, but never kept from a run
    // that waits for them, from the end, or when nothing is left to open (a
    // closed file lets go of its lock).
    return !toClose_.empty() && (RunWaitsLocked() || state_ == RunState::Finishing || claimable == 0 ||
                                 toClose_.size() >= depth_.closeBatch);
}

void OpenPipeline::WakeHelpersLocked(std::size_t runTakes)
{
    const std::size_t idle = helpers_ > running_ ? helpers_ - running_ : 0;
    if (idle == 0) {
        return;
    }
    const std::size_t claimable = ClaimableLocked();
    // One a claim there is room for beyond what the run opens itself (a
    // helper called for nothing costs a wake-up, and the run's end waits for
    // it to come back): whole batches, and the last files whatever their
    // number; one for a run waiting on an empty pipeline, and for a close.
    std::size_t called = 0;
    if (claimable > 0) {
        const std::size_t busy = BusyLocked();
        const std::size_t room = depth_.lead > busy ? depth_.lead - busy : 0;
        const std::size_t left = total_ - nextOpen_;
        const std::size_t own = std::min({runTakes, left, room});
        const std::size_t batch = depth_.claimBatch;
        called = room >= left ? (left - own + batch - 1) / batch : (room - own) / batch;
        if (runTakes == 0) {
            called = std::max<std::size_t>(called, 1);
        }
    }
    if (called == 0 && ShouldCloseLocked(claimable)) {
        called = 1;
    }
    for (std::size_t i = 0; i < std::min(called, idle) && StartHelperLocked(); ++i) {
    }
}

void OpenPipeline::WakeRunLocked()
{
    if (state_ == RunState::Draining ? DrainedLocked() : RunWaitsLocked() && RunCanGoLocked()) {
        readyCondition_.notify_one();
    }
}

void OpenPipeline::FlushClosesLocked()
{
    toClose_.insert(toClose_.end(), runCloses_.begin(), runCloses_.end());
    runCloses_.clear();
}

void OpenPipeline::HandClosesOverLocked()
{
    // Local closes are quick and batched: one of several folders' runs lets
    // the volume's helpers close them while the next folder sets, instead of
    // waiting for its own. Where a close waits on a server, the run's own
    // helpers share the waits.
    if (volume_ != nullptr && depth_.closeBatch > 1 && !toClose_.empty()) {
        volume_->closes.Close(platform_, std::move(toClose_));
        toClose_.clear();
    }
}

void OpenPipeline::AdaptLocked()
{
    depth_ = DepthFor(costs_, helpers_, processors_);
    if (mayGrow_) {
        helpers_ = std::max(helpers_, depth_.helpers);
    }
}

bool OpenPipeline::ClaimAndOpenLocked(std::unique_lock<std::mutex>& lock)
{
    const std::size_t count = ClaimableLocked();
    if (count == 0) {
        return false;
    }
    const std::size_t first = nextOpen_;
    nextOpen_ += count;
    opening_ += count;
    lock.unlock();
    // The slots of claimed files are this thread's until it hands them over
    // under the lock.
    const SteadyClock::time_point start = SteadyClock::now();
    std::size_t opened = 0;
    std::string_view names[kFileBatch];
    LinkRule links[kFileBatch];
    OpenedFile files[kFileBatch];
    for (std::size_t done = 0; done < count; done += kFileBatch) {
        const std::size_t size = std::min(kFileBatch, count - done);
        for (std::size_t i = 0; i < size; ++i) {
            names[i] = names_[first + done + i];
            links[i] = LinkRuleAt(links_, first + done + i);
        }
        directory_.Open({names, size}, {links, size}, access_, {files, size});
        for (std::size_t i = 0; i < size; ++i) {
            opened += files[i].IsOpen() ? 1 : 0;
            SlotOf(first + done + i).file = files[i];
        }
    }
    const double cost = NanosecondsSince(start) / static_cast<double>(count);
    lock.lock();
    opening_ -= count;
    // Timed only where every file opened: a name that fails at once (gone,
    // refused before any call) says nothing of what an open costs.
    if (opened == count) {
        Smooth(costs_.open, cost);
        costs_.fastestOpen = costs_.fastestOpen == 0 ? cost : std::min(costs_.fastestOpen, cost);
    }
    for (std::size_t index = first; index < first + count; ++index) {
        Slot& slot = SlotOf(index);
        if (state_ == RunState::Finishing) {
            // The run has ended: the file goes back untouched.
            if (slot.file.IsOpen()) {
                toClose_.push_back(slot.file.handle);
            }
        } else {
            slot.ready = true;
        }
    }
    WakeRunLocked();
    return true;
}

void OpenPipeline::CloseLocked(std::unique_lock<std::mutex>& lock)
{
    // Where each close waits on a server, one file a helper, so that the
    // helpers share the waits; oldest first.
    const std::size_t files = depth_.closeBatch > 1 ? toClose_.size() : 1;
    const auto taken = toClose_.begin() + static_cast<std::ptrdiff_t>(files);
    std::vector<FileHandle> closing(toClose_.begin(), taken);
    toClose_.erase(toClose_.begin(), taken);
    closing_ += files;
    WakeHelpersLocked();
    lock.unlock();
    const SteadyClock::time_point start = SteadyClock::now();
    platform_.CloseFiles(closing);
    const double cost = NanosecondsSince(start) / static_cast<double>(files);
    lock.lock();
    closing_ -= files;
    Smooth(costs_.close, cost);
    // A close readies no file: only a run waiting for every call to end
    // cares about it.
    if (state_ == RunState::Draining && DrainedLocked()) {
        readyCondition_.notify_one();
    }
}

void OpenPipeline::HelperLoop()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (ShouldCloseLocked(ClaimableLocked())) {
            CloseLocked(lock);
            continue;
        }
        if (ClaimAndOpenLocked(lock)) {
            continue;
        }
        // Nothing to do now: back to the threads, called again for more.
        if (--running_ == 0) {
            endedCondition_.notify_all();
        }
        return;
    }
}

void OpenPipeline::Refill(std::size_t index)
{
    std::unique_lock<std::mutex> lock(mutex_);
    const std::size_t handled = inHand_.size();
    if (handled > 0) {
        Smooth(costs_.set, NanosecondsSince(busySince_) / static_cast<double>(handled));
    }
    inHand_.clear();
    FlushClosesLocked();
    AdaptLocked();
    wanted_ = index;
    if (nextOpen_ >= total_) {
        HandClosesOverLocked();
    }
    // Without a helper to be had, the run closes too, or its lead fills up.
    while (helpers_ == 0 && !toClose_.empty()) {
        CloseLocked(lock);
    }
    Slot& slot = SlotOf(index);
    // No helper has come to it yet: rather than wait, the run opens a batch
    // itself (on a busy machine a thread that sleeps loses its turn), and
    // calls the helpers first, so that they wake while it opens and sets.
    if (nextOpen_ == index) {
        WakeHelpersLocked(depth_.claimBatch);
        ClaimAndOpenLocked(lock);
    }
    if (!slot.ready || !RunCanGoLocked()) {
        state_ = RunState::WaitingBatch;
        WakeHelpersLocked();
        // A few files at once where that saves wake-ups, but never long for
        // the one in hand alone.
        if (!readyCondition_.wait_for(lock, kBatchWait, [this] { return RunCanGoLocked(); })) {
            state_ = RunState::WaitingOne;
            readyCondition_.wait(lock, [&slot] { return slot.ready; });
        }
        state_ = RunState::Setting;
    }
    // Every file ready in a row from here goes to the run at once.
    inHandBase_ = index;
    inHandNext_ = 0;
    for (std::size_t next = index; next < nextOpen_ && SlotOf(next).ready; ++next) {
        Slot& ready = SlotOf(next);
        inHand_.push_back(ready.file);
        ready.ready = false;
    }
    wanted_ = index + inHand_.size();
    WakeHelpersLocked();
    lock.unlock();
    busySince_ = SteadyClock::now();
}

OpenedFile OpenPipeline::Take(std::size_t index)
{
    if (inHandNext_ >= inHand_.size() || inHandBase_ + inHandNext_ != index) {
        Refill(index);
    }
    OpenedFile file = inHand_[inHandNext_++];
    if (!file.IsOpen() && file.error == EWOULDBLOCK) {
        file = RetryInUse(index, file);
    }
    return file;
}

OpenedFile OpenPipeline::RetryInUse(std::size_t index, const OpenedFile& failed)
{
    // The lock in the way may be the run's own: an earlier name of the same
    // file not closed yet, or a later one opened ahead. Let the opens and
    // closes under way end (for a while), put back what is open ahead on
    // that file, and try once more; a lock that is still there belongs to
    // another program.
    std::unique_lock<std::mutex> lock(mutex_);
    FlushClosesLocked();
    state_ = RunState::Draining;
    WakeHelpersLocked();
    const SteadyClock::time_point drainEnd = SteadyClock::now() + kDrainWait;
    readyCondition_.wait_until(lock, drainEnd, [this] { return DrainedLocked(); });
    if (volume_ != nullptr) {
        // Or the folder before's, still closing.
        lock.unlock();
        volume_->closes.WaitFor(drainEnd - SteadyClock::now());
        lock.lock();
    }
    state_ = RunState::Retrying;
    const auto putBack = [&](OpenedFile& file) {
        if (file.IsOpen() && file.identity == failed.identity) {
            platform_.CloseFile(file.handle);
            file.handle = kInvalidFileHandle;
            file.error = EWOULDBLOCK;  // tried again when taken
        }
    };
    for (std::size_t later = inHandNext_; later < inHand_.size(); ++later) {
        putBack(inHand_[later]);
    }
    for (std::size_t later = wanted_; later < nextOpen_; ++later) {
        if (SlotOf(later).ready) {
            putBack(SlotOf(later).file);
        }
    }
    lock.unlock();
    OpenedFile file = directory_.Open(names_[index], access_, LinkRuleAt(links_, index));
    lock.lock();
    state_ = RunState::Setting;
    WakeHelpersLocked();
    return file;
}

void OpenPipeline::Close(FileHandle file)
{
    // Where a close waits on a server, handed over at once for a helper to
    // start on; locally gathered until the run next takes the lock. (The
    // depth changes only on the run's thread.)
    if (depth_.closeBatch > 1) {
        runCloses_.push_back(file);
        return;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    toClose_.push_back(file);
    WakeHelpersLocked();
}

void OpenPipeline::Finish()
{
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (state_ == RunState::Finishing) {
            return;
        }
        state_ = RunState::Finishing;
        FlushClosesLocked();
        // Opened ahead and never taken: closed untouched, their locks released.
        for (std::size_t index = inHandNext_; index < inHand_.size(); ++index) {
            if (inHand_[index].IsOpen()) {
                toClose_.push_back(inHand_[index].handle);
            }
        }
        inHand_.clear();
        for (std::size_t index = wanted_; index < nextOpen_; ++index) {
            Slot& slot = SlotOf(index);
            if (slot.ready) {
                if (slot.file.IsOpen()) {
                    toClose_.push_back(slot.file.handle);
                }
                slot.ready = false;
            }
        }
        HandClosesOverLocked();
        // What is left to close (a run of its own's, or on a share) the run
        // closes itself, rather than call a helper for it; then it waits for
        // the helpers still in a call.
        while (!toClose_.empty()) {
            CloseLocked(lock);
        }
        endedCondition_.wait(lock, [this] { return running_ == 0; });
        if (volume_ != nullptr) {
            volume_->learned = costs_;
        }
    }
    // Every helper has ended, and none ends with a file left to close but
    // those handed to the volume's.
    ownThreads_.reset();
}

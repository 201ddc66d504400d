#include "core/OpenPipeline.h"

#include "core/NameList.h"
#include "core/ScopedFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <system_error>

namespace {

// Slots for files between the one the run takes and the last one opened.
constexpr std::size_t kSlots = 256;
// The deepest lead where calls wait on a server: tens of milliseconds a call
// still keep the sets busy, and few enough descriptors for any process.
constexpr std::size_t kMaxWaitingLead = 64;
constexpr std::size_t kMaxHelpers = 48;
// Opens slower than this wait on something other than the processor.
constexpr double kWaitingOpenNs = 50'000;
// On a local disk files go from thread to thread sixteen at a time: a wake-up
// costs more than the open it waits for.
constexpr std::size_t kLocalLead = 96;
constexpr std::size_t kLocalBatch = 16;
// Handles gathered before they are closed together: a file's own and those
// its open left behind (a path handle), numbered mostly as neighbours.
constexpr std::size_t kLocalCloseBatch = 4 * kLocalBatch;
constexpr auto kBatchWait = std::chrono::milliseconds(2);

void Smooth(double& average, double sample)
{
    average = average == 0 ? sample : average + (sample - average) / 8;
}

double NanosecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

OpenPipeline::OpenPipeline(Platform& platform, const DirectorySession& directory, const NameList& names,
                           FileAccess access)
    : platform_(platform), directory_(directory), names_(names), access_(access), total_(names.Size()),
      localHelpers_(std::max(1u, std::thread::hardware_concurrency())), slots_(kSlots)
{
    if (total_ > 0) {
        helpers_.emplace_back([this] { HelperLoop(); });
        helpersStarted_ = 1;
    }
}

OpenPipeline::~OpenPipeline()
{
    Finish();
}

std::size_t OpenPipeline::BusyLocked() const
{
    return nextOpen_ - wanted_ + toClose_.size() + closing_;
}

std::size_t OpenPipeline::ClaimableLocked() const
{
    if (finishing_ || paused_ || nextOpen_ >= total_) {
        return 0;
    }
    const std::size_t busy = BusyLocked();
    const std::size_t room = lead_ > busy ? lead_ - busy : 0;
    // Whole batches only, but the last files and a run waiting on an empty
    // pipeline take what there is.
    const std::size_t batch = std::min(claimBatch_, total_ - nextOpen_);
    if (room >= batch) {
        return batch;
    }
    return nextOpen_ == wanted_ ? std::min<std::size_t>(1, room) : 0;
}

bool OpenPipeline::RunCanGoLocked() const
{
    return slots_[wanted_ % slots_.size()].ready && (readyAhead_ >= runBatch_ || opening_ == 0 || runTakesAny_);
}

bool OpenPipeline::DrainedLocked() const
{
    return opening_ == 0 && closing_ == 0 && toClose_.empty() && leftToClose_.empty();
}

bool OpenPipeline::HasClosesLocked() const
{
    return !toClose_.empty() || !leftToClose_.empty();
}

bool OpenPipeline::MustCloseLocked() const
{
    // Closed many at once where that saves calls, but never kept from a run
    // that waits for them or from the end.
    return runWaiting_ || finishing_ || toClose_.size() + leftToClose_.size() >= closeBatch_;
}

void OpenPipeline::WakeHelpersLocked()
{
    if (idle_ == 0) {
        return;
    }
    const std::size_t claimable = ClaimableLocked();
    // Nothing left to open is reason enough: a closed file lets go of its lock.
    const bool mustClose = HasClosesLocked() && (MustCloseLocked() || claimable == 0);
    if (claimable == 0 && !mustClose) {
        return;
    }
    const std::size_t busy = BusyLocked();
    const std::size_t room = lead_ > busy ? lead_ - busy : 0;
    // All of them only where there are files for more than one; a close
    // alone is one helper's.
    if (idle_ > 1 && claimable > 0 && room >= 2 * claimBatch_) {
        workCondition_.notify_all();
    } else {
        workCondition_.notify_one();
    }
}

void OpenPipeline::FlushClosesLocked()
{
    toClose_.insert(toClose_.end(), runCloses_.begin(), runCloses_.end());
    runCloses_.clear();
}

// Timed only over batches where every file opened: a name that fails at
// once (gone, refused before any call) says nothing of what an open costs.
void OpenPipeline::NoteOpenCostLocked(double nanoseconds)
{
    Smooth(openCost_, nanoseconds);
    fastestOpen_ = fastestOpen_ == 0 ? nanoseconds : std::min(fastestOpen_, nanoseconds);
}

void OpenPipeline::AdaptLocked()
{
    // Until an open has been timed, one file at a time: a batch opened blind
    // on a share would wait out a call for every file in it.
    if (openCost_ == 0) {
        return;
    }
    // Told by the fastest open: on a share none is fast, while on a local
    // disk one slow open (a cold cache, a busy moment) says nothing.
    const bool waiting = fastestOpen_ > kWaitingOpenNs;
    // As many helpers as it takes for opens and closes to keep up with the
    // sets; on a local disk no more than there are processors.
    const double perFile = std::max(setCost_, 200.0);
    auto wanted = static_cast<std::size_t>(std::ceil((openCost_ + closeCost_) / perFile));
    wanted = std::clamp<std::size_t>(wanted, 1, waiting ? kMaxHelpers : localHelpers_);
    // At most twice as many as there are: one slow open (a cold cache, a
    // busy moment) is no reason for a crowd of threads.
    wanted = std::min(wanted, 2 * helpers_.size());
    if (waiting) {
        lead_ = std::min(kMaxWaitingLead, 2 * wanted + 2);
        claimBatch_ = 1;
        runBatch_ = 1;
        closeBatch_ = 1;
    } else {
        lead_ = kLocalLead;
        claimBatch_ = kLocalBatch;
        runBatch_ = kLocalBatch;
        closeBatch_ = kLocalCloseBatch;
    }
    while (helpers_.size() < wanted) {
        try {
            helpers_.emplace_back([this] { HelperLoop(); });
            ++helpersStarted_;
        } catch (const std::system_error&) {
            break;  // no more threads to be had: go on with those there are
        }
    }
}

void OpenPipeline::Refill(std::size_t index)
{
    std::unique_lock<std::mutex> lock(mutex_);
    const std::size_t handled = inHand_.size();
    if (handled > 0) {
        Smooth(setCost_, NanosecondsSince(busySince_) / static_cast<double>(handled));
    }
    inHand_.clear();
    FlushClosesLocked();
    AdaptLocked();
    wanted_ = index;
    Slot& slot = SlotOf(index);
    if (const std::size_t count = nextOpen_ == index ? ClaimableLocked() : 0; count > 0) {
        // No helper has come to it yet: rather than wait, the run opens a
        // batch itself (on a busy machine a thread that sleeps loses its turn).
        nextOpen_ += count;
        opening_ += count;
        deepestLead_ = std::max(deepestLead_, BusyLocked());
        lock.unlock();
        const SteadyClock::time_point start = SteadyClock::now();
        const std::size_t opened = OpenInto(index, count, runLeft_);
        const double cost = NanosecondsSince(start) / static_cast<double>(count);
        lock.lock();
        if (opened == count) {
            NoteOpenCostLocked(cost);
        }
        leftToClose_.insert(leftToClose_.end(), runLeft_.begin(), runLeft_.end());
        runLeft_.clear();
        opening_ -= count;
        for (std::size_t next = index; next < index + count; ++next) {
            SlotOf(next).ready = true;
        }
        readyAhead_ += count;
    }
    if (!slot.ready || !RunCanGoLocked()) {
        runWaiting_ = true;
        WakeHelpersLocked();
        // A few files at once where that saves wake-ups, but never long for
        // the one in hand alone.
        if (!readyCondition_.wait_for(lock, kBatchWait, [this] { return RunCanGoLocked(); })) {
            runTakesAny_ = true;
            readyCondition_.wait(lock, [&slot] { return slot.ready; });
            runTakesAny_ = false;
        }
        runWaiting_ = false;
    }
    // Every file ready in a row from here goes to the run at once.
    inHandBase_ = index;
    inHandNext_ = 0;
    for (std::size_t next = index; next < nextOpen_ && SlotOf(next).ready; ++next) {
        Slot& ready = SlotOf(next);
        inHand_.push_back(ready.file);
        ready.ready = false;
    }
    readyAhead_ -= inHand_.size();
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
    // file not closed yet, or a later one opened ahead. Let every open and
    // close under way end, put back what is open ahead on that file, and try
    // once more; a lock that is still there belongs to another program.
    std::unique_lock<std::mutex> lock(mutex_);
    FlushClosesLocked();
    paused_ = true;
    runWaiting_ = true;
    runDraining_ = true;
    workCondition_.notify_all();
    readyCondition_.wait(lock, [this] { return DrainedLocked(); });
    runDraining_ = false;
    runWaiting_ = false;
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
    OpenedFile file = directory_.Open(names_[index], access_);
    lock.lock();
    paused_ = false;
    WakeHelpersLocked();
    return file;
}

void OpenPipeline::Close(FileHandle file)
{
    // Where a close waits on a server, handed over at once for a helper to
    // start on; locally gathered until the run next takes the lock. (The
    // batch sizes change only on the run's thread.)
    if (closeBatch_ > 1) {
        runCloses_.push_back(file);
        return;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    toClose_.push_back(file);
    WakeHelpersLocked();
}

std::size_t OpenPipeline::OpenInto(std::size_t first, std::size_t count, std::vector<FileHandle>& closeLater)
{
    // Opened together, so that the platform can share what a call costs.
    constexpr std::size_t kChunk = 16;
    std::string_view names[kChunk];
    OpenedFile files[kChunk];
    std::size_t opened = 0;
    for (std::size_t done = 0; done < count; done += kChunk) {
        const std::size_t size = std::min(kChunk, count - done);
        for (std::size_t i = 0; i < size; ++i) {
            names[i] = names_[first + done + i];
        }
        directory_.Open({names, size}, access_, {files, size}, closeLater);
        for (std::size_t i = 0; i < size; ++i) {
            opened += files[i].IsOpen() ? 1 : 0;
            SlotOf(first + done + i).file = files[i];
        }
    }
    return opened;
}

void OpenPipeline::HelperLoop()
{
    std::vector<FileHandle> closing;
    std::vector<FileHandle> closeLater;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        const std::size_t claimable = ClaimableLocked();
        if (HasClosesLocked() && (MustCloseLocked() || claimable == 0)) {
            // Files and the handles their opens left, closed in one go; the
            // cost is a file's, and only files count towards the lead. Where
            // each close waits on a server, one file a helper, so that the
            // helpers share the waits.
            const std::size_t files = closeBatch_ > 1 ? toClose_.size() : std::min<std::size_t>(toClose_.size(), 1);
            const auto taken = toClose_.begin() + static_cast<std::ptrdiff_t>(files);  // oldest first
            closing.assign(toClose_.begin(), taken);
            toClose_.erase(toClose_.begin(), taken);
            closing.insert(closing.end(), leftToClose_.begin(), leftToClose_.end());
            leftToClose_.clear();
            closing_ += files;
            WakeHelpersLocked();
            lock.unlock();
            const SteadyClock::time_point start = SteadyClock::now();
            platform_.CloseFiles(closing);
            const double cost = NanosecondsSince(start) / static_cast<double>(std::max<std::size_t>(files, 1));
            lock.lock();
            closing_ -= files;
            closing.clear();
            if (files > 0) {
                Smooth(closeCost_, cost);
            }
            if (runDraining_ && DrainedLocked()) {
                readyCondition_.notify_one();
            }
            continue;
        }
        if (const std::size_t count = claimable; count > 0) {
            const std::size_t first = nextOpen_;
            nextOpen_ += count;
            opening_ += count;
            deepestLead_ = std::max(deepestLead_, BusyLocked());
            lock.unlock();
            // The slots of claimed files are this helper's until it hands
            // them over under the lock.
            const SteadyClock::time_point start = SteadyClock::now();
            const std::size_t opened = OpenInto(first, count, closeLater);
            const double cost = NanosecondsSince(start) / static_cast<double>(count);
            lock.lock();
            leftToClose_.insert(leftToClose_.end(), closeLater.begin(), closeLater.end());
            closeLater.clear();
            opening_ -= count;
            if (opened == count) {
                NoteOpenCostLocked(cost);
            }
            for (std::size_t index = first; index < first + count; ++index) {
                Slot& slot = SlotOf(index);
                if (finishing_) {
                    // The run has ended: the file goes back untouched.
                    if (slot.file.IsOpen()) {
                        toClose_.push_back(slot.file.handle);
                    }
                } else {
                    slot.ready = true;
                    ++readyAhead_;
                }
            }
            if (runDraining_ ? DrainedLocked() : runWaiting_ && RunCanGoLocked()) {
                readyCondition_.notify_one();
            }
            continue;
        }
        if (finishing_) {
            return;
        }
        ++idle_;
        workCondition_.wait(lock);
        --idle_;
    }
}

void OpenPipeline::Finish()
{
    std::vector<std::thread> helpers;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (finishing_) {
            return;
        }
        finishing_ = true;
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
        readyAhead_ = 0;
        helpers.swap(helpers_);
        workCondition_.notify_all();
    }
    for (std::thread& helper : helpers) {
        helper.join();
    }
    // Every helper has ended, and none ends with a file left to close.
}

std::size_t OpenPipeline::DeepestLead() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return deepestLead_;
}

std::size_t OpenPipeline::HelperCount() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return helpersStarted_;
}

#include "core/OpenPipeline.h"

#include "core/NameList.h"
#include "core/ScopedFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <system_error>

namespace {

// Slots for files between the one the run takes and the last one opened.
constexpr std::size_t kSlots = 128;
// The deepest lead: enough for a share whose every call waits tens of
// milliseconds, few enough descriptors for any process.
constexpr std::size_t kMaxLead = 64;
constexpr std::size_t kMaxHelpers = 48;
// Opens slower than this wait on something other than the processor.
constexpr double kWaitingOpenNs = 50'000;
// On a local disk a waiting run is woken for a few files at once rather
// than for each: a wake-up costs more than the open it waits for.
constexpr std::size_t kLocalLead = 16;
constexpr std::size_t kLocalBatch = 4;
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

bool OpenPipeline::CanClaimLocked() const
{
    return !finishing_ && !paused_ && nextOpen_ < total_ && nextOpen_ - wanted_ + toClose_.size() < lead_;
}

bool OpenPipeline::HasWorkLocked() const
{
    return !toClose_.empty() || CanClaimLocked();
}

bool OpenPipeline::RunCanGoLocked() const
{
    return slots_[wanted_ % slots_.size()].ready && (readyAhead_ >= runBatch_ || opening_ == 0);
}

void OpenPipeline::WakeHelpersLocked()
{
    if (idle_ == 0 || !HasWorkLocked()) {
        return;
    }
    const std::size_t busy = nextOpen_ - wanted_ + toClose_.size();
    const std::size_t room = lead_ > busy ? lead_ - busy : 0;
    if (runWaiting_ || room >= runBatch_ || toClose_.size() >= runBatch_ || nextOpen_ == wanted_) {
        workCondition_.notify_one();
    }
}

void OpenPipeline::AdaptLocked()
{
    const bool waiting = openCost_ > kWaitingOpenNs;
    // As many helpers as it takes for opens and closes to keep up with the
    // sets; on a local disk no more than there are processors.
    const double perFile = std::max(setCost_, 200.0);
    auto wanted = static_cast<std::size_t>(std::ceil((openCost_ + closeCost_) / perFile));
    wanted = std::clamp<std::size_t>(wanted, 1, waiting ? kMaxHelpers : localHelpers_);
    if (waiting) {
        lead_ = std::min(kMaxLead, 2 * wanted + 2);
        runBatch_ = 1;
    } else {
        lead_ = kLocalLead;
        runBatch_ = kLocalBatch;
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

OpenedFile OpenPipeline::RetryInUse(std::unique_lock<std::mutex>& lock, std::size_t index, const OpenedFile& failed)
{
    // The lock in the way may be the run's own: an earlier name of the same
    // file not closed yet, or a later one opened ahead. Let every open and
    // close under way end, put back what is open ahead on that file, and try
    // once more; a lock that is still there belongs to another program.
    paused_ = true;
    runWaiting_ = true;
    runDraining_ = true;
    workCondition_.notify_all();
    readyCondition_.wait(lock, [this] { return opening_ == 0 && closing_ == 0 && toClose_.empty(); });
    runDraining_ = false;
    runWaiting_ = false;
    for (std::size_t later = index + 1; later < nextOpen_; ++later) {
        Slot& slot = SlotOf(later);
        if (slot.ready && slot.file.IsOpen() && slot.file.identity == failed.identity) {
            platform_.CloseFile(slot.file.handle);
            slot.file.handle = kInvalidFileHandle;
            slot.file.error = EWOULDBLOCK;  // tried again when taken
        }
    }
    lock.unlock();
    OpenedFile file = directory_.Open(names_[index], access_);
    lock.lock();
    paused_ = false;
    return file;
}

OpenedFile OpenPipeline::Take(std::size_t index)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (index > 0) {
        Smooth(setCost_, NanosecondsSince(lastTake_));
    }
    wanted_ = index;
    AdaptLocked();
    Slot& slot = SlotOf(index);
    if (!slot.ready) {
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
    OpenedFile file = slot.file;
    slot.ready = false;
    --readyAhead_;
    if (!file.IsOpen() && file.error == EWOULDBLOCK) {
        file = RetryInUse(lock, index, file);
    }
    wanted_ = index + 1;
    WakeHelpersLocked();
    lastTake_ = Clock::now();
    return file;
}

void OpenPipeline::Close(FileHandle file)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    toClose_.push_back(file);
    WakeHelpersLocked();
}

void OpenPipeline::HelperLoop()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (!toClose_.empty()) {
            const FileHandle file = toClose_.back();
            toClose_.pop_back();
            ++closing_;
            lock.unlock();
            const Clock::time_point start = Clock::now();
            platform_.CloseFile(file);
            const double cost = NanosecondsSince(start);
            lock.lock();
            --closing_;
            Smooth(closeCost_, cost);
            if (runDraining_ && closing_ == 0 && opening_ == 0 && toClose_.empty()) {
                readyCondition_.notify_one();
            }
            continue;
        }
        if (CanClaimLocked()) {
            const std::size_t index = nextOpen_++;
            ++opening_;
            deepestLead_ = std::max(deepestLead_, nextOpen_ - wanted_ + toClose_.size());
            lock.unlock();
            const Clock::time_point start = Clock::now();
            OpenedFile file = directory_.Open(names_[index], access_);
            const double cost = NanosecondsSince(start);
            lock.lock();
            --opening_;
            Smooth(openCost_, cost);
            if (finishing_) {
                // The run has ended: the file goes back untouched.
                if (file.IsOpen()) {
                    toClose_.push_back(file.handle);
                }
            } else {
                Slot& slot = SlotOf(index);
                slot.file = file;
                slot.ready = true;
                ++readyAhead_;
            }
            if (runDraining_ ? opening_ == 0 && closing_ == 0 && toClose_.empty()
                             : runWaiting_ && (RunCanGoLocked() || (runTakesAny_ && SlotOf(wanted_).ready))) {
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
        // Opened ahead and never taken: closed untouched, their locks released.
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
    // Every helper has ended, so nothing is left to close.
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

#include "ui/browse/ListingTimes.h"

#include "platform/DirectoryReader.h"

#include <QMetaObject>

#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::int64_t kNotRead = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kUnreadable = kNotRead + 1;

}  // namespace

// What the worker thread shares with the listing: the blocks asked for, the
// names, and whom to hand the times to (nobody once the listing is gone).
struct ListingTimes::Worker {
    std::mutex lock;
    std::condition_variable wake;
    std::vector<std::size_t> wanted;
    bool started = false;
    bool stop = false;
    ListingTimes* owner = nullptr;
    std::string directory;
    std::shared_ptr<const NameList> names;

    static void Run(const std::shared_ptr<Worker>& self)
    {
        std::string name;
        while (true) {
            std::size_t block = 0;
            {
                std::unique_lock guard(self->lock);
                self->wake.wait(guard, [&] { return self->stop || !self->wanted.empty(); });
                if (self->stop) {
                    break;
                }
                // The block asked for last is the one the user looks at now.
                block = self->wanted.back();
                self->wanted.pop_back();
            }
            const NameList& names = *self->names;
            const std::size_t first = block * kBlockRows;
            const std::size_t end = std::min(names.Size(), first + kBlockRows);
            std::vector<std::int64_t> seconds(end - first, kUnreadable);
            // Open for this block only: a folder held open between blocks
            // would keep its volume from being unmounted while the list shows it.
            const int handle = OpenDirectoryHandle(self->directory);
            for (std::size_t row = first; row < end && handle >= 0; ++row) {
                name.assign(names[row]);
                std::int64_t value = 0;
                if (LastWriteTimeAt(handle, name, value)) {
                    seconds[row - first] = value;
                }
            }
            if (handle >= 0) {
                ::close(handle);
            }
            const std::lock_guard guard(self->lock);
            if (self->owner == nullptr) {
                break;
            }
            ListingTimes* owner = self->owner;
            QMetaObject::invokeMethod(
                owner, [owner, block, seconds = std::move(seconds)] { owner->Receive(block, seconds); },
                Qt::QueuedConnection);
        }
    }
};

ListingTimes::ListingTimes(std::string directory, std::shared_ptr<const NameList> names, QObject* parent)
    : QObject(parent), rows_(names->Size()), blocks_((rows_ + kBlockRows - 1) / kBlockRows), asked_(blocks_.size()),
      worker_(std::make_shared<Worker>())
{
    worker_->owner = this;
    worker_->directory = std::move(directory);
    worker_->names = std::move(names);
}

ListingTimes::~ListingTimes()
{
    const std::lock_guard guard(worker_->lock);
    worker_->owner = nullptr;
    worker_->stop = true;
    worker_->wake.notify_all();
}

ListingTimes::Block& ListingTimes::BlockOf(std::size_t block)
{
    if (!blocks_[block]) {
        blocks_[block] = std::make_unique<Block>();
        blocks_[block]->fill(kNotRead);
    }
    return *blocks_[block];
}

ListingTimes::Time ListingTimes::TimeOf(int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= rows_) {
        return {State::Unreadable, 0};
    }
    const std::size_t block = static_cast<std::size_t>(row) / kBlockRows;
    if (!asked_[block]) {
        asked_[block] = true;
        BlockOf(block);
        const std::lock_guard guard(worker_->lock);
        worker_->wanted.push_back(block);
        if (!worker_->started) {
            // Started on the first row asked for: a listing nobody looks at costs no thread.
            worker_->started = true;
            std::thread(&Worker::Run, worker_).detach();
        }
        worker_->wake.notify_one();
    }
    const std::int64_t seconds = (*blocks_[block])[static_cast<std::size_t>(row) % kBlockRows];
    if (seconds == kNotRead) {
        return {State::Reading, 0};
    }
    if (seconds == kUnreadable) {
        return {State::Unreadable, 0};
    }
    return {State::Known, seconds};
}

void ListingTimes::Set(int row, std::int64_t seconds)
{
    if (row < 0 || static_cast<std::size_t>(row) >= rows_) {
        return;
    }
    const auto at = static_cast<std::size_t>(row);
    BlockOf(at / kBlockRows)[at % kBlockRows] = seconds;
}

void ListingTimes::Forget(int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= rows_) {
        return;
    }
    const auto at = static_cast<std::size_t>(row);
    BlockOf(at / kBlockRows)[at % kBlockRows] = kNotRead;
    asked_[at / kBlockRows] = false;
}

void ListingTimes::Receive(std::size_t block, const std::vector<std::int64_t>& seconds)
{
    Block& times = BlockOf(block);
    for (std::size_t i = 0; i < seconds.size(); ++i) {
        // A time the run has set in the meantime is newer than the one read.
        if (times[i] == kNotRead) {
            times[i] = seconds[i];
        }
    }
    const int first = static_cast<int>(block * kBlockRows);
    emit TimesRead(first, first + static_cast<int>(seconds.size()) - 1);
}

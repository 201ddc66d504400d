/*
 * Cuts the rows it is told of into batches of up to 512, makes their display text, and queues them
 * under a mutex until they are taken from the front. The queue and its row count change under the
 * same lock, so Waiting agrees with what Take would find.
 */
#include "ui/preview/PreviewFeed.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// Rows made at a time, between two looks at the lock: small enough for any
// bound the window takes them by.
constexpr std::size_t kBatchRows = 512;

}  // namespace

void PreviewFeed::RowsRead(std::span<const PreviewRow> rows)
{
    for (std::size_t first = 0; first < rows.size(); first += kBatchRows) {
        const std::span<const PreviewRow> part = rows.subspan(first, std::min(kBatchRows, rows.size() - first));
        // Made before the lock is taken, so that formatting text does not hold up Take or Waiting
        // on another thread.
        PreviewModel::Batch batch = PreviewModel::BatchOf({part.begin(), part.end()});
        const std::lock_guard<std::mutex> lock(mutex_);
        waiting_ += batch.rows.size();
        batches_.push_back(std::move(batch));
    }
}

PreviewModel::Batch PreviewFeed::Take(std::size_t most)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    PreviewModel::Batch taken;
    // The first batch is taken whatever its size, so a small limit still makes progress. With most
    // at 2048 and full batches of 512, four are joined; a fifth would make 2560 and stays queued.
    while (!batches_.empty() && (taken.rows.empty() || taken.rows.size() + batches_.front().rows.size() <= most)) {
        PreviewModel::Batch& next = batches_.front();
        if (taken.rows.empty()) {
            taken = std::move(next);
        } else {
            taken.rows.insert(taken.rows.end(), std::make_move_iterator(next.rows.begin()),
                              std::make_move_iterator(next.rows.end()));
            taken.shown.insert(taken.shown.end(), std::make_move_iterator(next.shown.begin()),
                               std::make_move_iterator(next.shown.end()));
        }
        batches_.pop_front();
    }
    waiting_ -= taken.rows.size();
    return taken;
}

std::size_t PreviewFeed::Waiting() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return waiting_;
}

#pragma once

#include "core/plans/PreviewRowSink.h"
#include "ui/preview/PreviewModel.h"

#include <cstddef>
#include <deque>
#include <mutex>

// A preview's rows on their way from the thread that reads them to the
// window. That thread makes what each row shows (its name, its dates, its
// source) as it is told of the rows; the window takes them in batches of at
// most a given size, moved: neither making nor copying rows ever holds the
// window, however many files there are. Shared by the reading thread and
// the window: whichever lets go last frees it.
class PreviewFeed final : public PreviewRowSink {
public:
    // The reading thread: rows read, in list order.
    void RowsRead(std::span<const PreviewRow> rows) override;

    // The window's thread: the rows made and not taken yet, in list order,
    // at most `most` of them (never fewer than one batch as it was made).
    PreviewModel::Batch Take(std::size_t most);
    // Rows made and not taken yet.
    std::size_t Waiting() const;

private:
    mutable std::mutex mutex_;
    std::deque<PreviewModel::Batch> batches_;  // guarded by mutex_
    std::size_t waiting_ = 0;                  // guarded by mutex_
};

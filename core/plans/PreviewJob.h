#pragma once

#include "core/plans/Plan.h"
#include "core/plans/PreviewRow.h"
#include "core/plans/RunObserver.h"
#include "core/plans/Selection.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

class DirectorySession;
class Platform;
class PreviewRowSink;

// Reads what each selected file would get: its time now and, by the way
// asked for, its capture time (else the date in its name), the date in its
// name, or its own time shifted. Files are read several at once on threads
// of the job's own, as many as ThreadsOnVolume gives for the opens timed (a
// few on a local disk, many where each call waits on a server), each opened
// read-only and only when it is a regular file; only a header's bytes are
// read. Rows go to the sink in list order as soon as all before them are
// read.
//
// What the preview shows is what a change does: the plan sets exactly the
// times shown, and leaves alone a file whose time moved since it was read.
class PreviewJob {
public:
    PreviewJob(Selection selection, PreviewWay way, std::int64_t shiftNs = 0);

    std::size_t Total() const { return selection_.files.Size(); }

    // Reads every file on helpers, telling the sink of the rows on the
    // calling thread; returns once all are read or the observer asked to stop.
    void Exec(Platform& platform, RunObserver& observer, PreviewRowSink& sink);

    // From any thread: every file has been read.
    bool IsComplete() const;
    // The threads that read, once Exec has returned.
    std::size_t ReaderCount() const { return readerCount_; }

    // Once complete: the files that get a new time, with the time each had
    // when read, as a change.
    Plan ToPlan() const;

private:
    void Work(Platform& platform, const DirectorySession& directory);
    PreviewRow Read(Platform& platform, const DirectorySession& directory, std::size_t index);
    void NoteOpen(std::int64_t nanoseconds);

    const Selection selection_;
    const PreviewWay way_;
    const std::int64_t shiftNs_;

    std::atomic<std::size_t> next_{0};  // the next file a thread takes
    std::atomic<bool> stop_{false};
    std::atomic<std::int64_t> fastestOpenNs_{0};  // 0 until an open has been timed
    std::atomic<std::size_t> readerCount_{0};
    mutable std::mutex mutex_;
    std::condition_variable allRead_;  // the last row is in
    // Made by Exec. A row is written under mutex_ until it is ready; from
    // then on it is final and read without the lock.
    std::vector<PreviewRow> rows_;
    std::vector<bool> read_;      // guarded by mutex_
    std::size_t readyCount_ = 0;  // rows read in a row from the first; guarded
};

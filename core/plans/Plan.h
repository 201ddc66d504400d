#pragma once

#include "core/dates/FileTime.h"
#include "core/plans/FileSet.h"
#include "core/plans/FileStamp.h"
#include "core/plans/RunResult.h"

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

// One time for every file (the date dialog). A file whose time lies already
// within keepWithinNs of it keeps its exact time. Nothing for a date that has
// no instant, which fails to set.
struct OneTime {
    std::optional<FileTime> time;
    std::int64_t keepWithinNs = 0;
};

// Each file gets times[i], provided it still has expected[i], the time seen
// when the plan was made (a restore, a preview). stamps holds each file as it
// was seen, to tell it from another file put under its name since; empty
// where the plan saw none.
struct RecordedTimes {
    std::vector<FileTime> times;
    std::vector<FileTime> expected;
    std::vector<FileStamp> stamps;
};

// What a run does: the files of one folder in list order, and how each
// one's new last-write time is found. Whatever the target, a run opens the
// files ahead, sets them strictly in list order and reads every set back.
struct Plan {
    // What a file that cannot be opened or set does: end the run there (a
    // change), or be passed over and kept to try again (a restore).
    enum class Purpose { Change, Restore };

    FileSet files;
    Purpose purpose = Purpose::Change;
    std::variant<OneTime, RecordedTimes> target;

    std::size_t Size() const { return files.Size(); }

    // Whether the volume can hold every time the plan asks for. A restore
    // asks for times the volume held before.
    bool FitsIn(const TimeLimits& limits) const;
    // A restore's files from index on, as a record to try again.
    ChangeRecord RecordFrom(std::size_t index) const;

    static Plan SetAll(FileSet files, std::optional<FileTime> time, std::int64_t keepWithinNs);
    // Gives every file of a change its earlier time back.
    static Plan Restore(const ChangeRecord& record);
};

// The instant moved by a signed number of nanoseconds; nothing when it would
// leave what a file time can hold.
std::optional<FileTime> Shifted(const FileTime& time, std::int64_t nanoseconds);

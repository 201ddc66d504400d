#pragma once

#include "core/dates/FileTime.h"
#include "core/names/NameList.h"
#include "core/plans/FileStamp.h"
#include "core/plans/RunResult.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a run does: the files of one directory in list order, and how each
// one's new last-write time is found. Whatever the target, a run opens the
// files ahead, sets them strictly in list order and reads every set back.
struct Plan {
    enum class Target {
        // One time for every file (the date dialog). A file whose time lies
        // already within keepWithin of it keeps its exact time.
        Fixed,
        // Each file's own time moved by shift, on the instant.
        Shifted,
        // Each file gets times[i], provided it still has expected[i], the
        // time seen when the plan was made (a restore, a preview).
        Recorded,
    };
    // What a file that cannot be opened or set does: end the run there (a
    // change), or be passed over and kept to try again (a restore).
    enum class Purpose { Change, Restore };

    std::string directory;  // with its trailing "/"
    NameList names;
    // Ascending indices of names the listing saw as links to a file: those
    // are followed. Every other name is opened without following a link, so
    // a link put in a listed file's place is never followed.
    std::vector<std::uint32_t> links;
    Purpose purpose = Purpose::Change;
    Target target = Target::Fixed;
    // Fixed: nothing for a date that has no instant, which fails to set.
    std::optional<FileTime> fixed;
    std::int64_t keepWithinNs = 0;
    std::int64_t shiftNs = 0;  // Shifted
    std::vector<FileTime> times;
    std::vector<FileTime> expected;
    // Recorded: each file as it was seen, to tell it from another file put
    // under its name since; empty where the plan saw none.
    std::vector<FileStamp> stamps;

    std::size_t Size() const { return names.Size(); }

    static Plan SetAll(std::string directory, NameList names, std::vector<std::uint32_t> links,
                       std::optional<FileTime> time, std::int64_t keepWithinNs);
    static Plan ShiftAll(std::string directory, NameList names, std::vector<std::uint32_t> links, std::int64_t shiftNs);
    // Gives every file of a change its earlier time back.
    static Plan Restore(const ChangeRecord& record);
};

// The instant moved by a signed number of nanoseconds; nothing when it would
// leave what a file time can hold.
std::optional<FileTime> Shifted(const FileTime& time, std::int64_t nanoseconds);

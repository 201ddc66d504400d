#pragma once

#include "core/dates/FileTime.h"
#include "core/names/NameList.h"
#include "core/plans/FileSet.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The files a run changed in one folder, each with its last-write time
// before the run and the one the run left. A name the listing saw as a link
// is followed again when the change is taken back. sizes tells each file from another put under its name since, as far
// as a record kept for long can: its status change moves with the run's own set, and a share may number its files anew
// once it has forgotten them (sshfs does). Below zero: not known.
struct ChangeRecord {
    FileSet files;
    std::vector<FileTime> before;
    std::vector<FileTime> after;
    std::vector<std::int64_t> sizes;

    std::size_t Size() const { return files.Size(); }
    bool Empty() const { return files.Empty(); }
    void Add(std::string_view name, const FileTime& was, const FileTime& now, std::int64_t size, bool link);
    // Room for as many names and bytes as a run may add, taken once.
    void Reserve(const NameList& upTo);
};

// Names in one directory (given with its trailing "/") with one time each.
struct NamedTimes {
    std::string directory;
    NameList names;
    std::vector<FileTime> times;

    std::size_t Size() const { return names.Size(); }
    void Add(std::string_view name, const FileTime& time);
    void Reserve(const NameList& upTo);
};

// The failure that ended a run, to be shown once the run is over.
struct RunFailure {
    std::string message;
    bool warningSound = false;
    // The time asked for lies outside what the volume can hold: found
    // before any file changed.
    bool beyondVolume = false;
    // The file the run stopped at holds neither its old time nor the one
    // asked for, and could not be put back: it is in the undo record.
    bool fileLeftChanged = false;
};

struct RunResult {
    bool restore = false;  // a restore's result, not a change's
    std::size_t done = 0;  // files dealt with, the failing one not counted
    bool stopped = false;  // the user stopped it between two files
    std::optional<RunFailure> failure;
    // What Ctrl+Z gives back next. After a change: each file it changed,
    // once, by the first name that reached it. After a restore: the files it
    // did not give back (skipped, or not reached after a stop), so that they
    // can be tried again.
    ChangeRecord undo;
    // Every name the run set or found already right, with the last-write
    // time it has now: what the file list shows afterwards.
    NamedTimes newTimes;
    // Full paths of files left alone because they are no longer what the
    // plan saw: another program changed their time, or put a link in a
    // file's place.
    std::vector<std::string> changedSince;
    // A restore: full paths of files it could not give back (gone, no longer
    // a regular file, not opened or not set); kept in undo.
    std::vector<std::string> skipped;
    // Names the run passed over or never reached: their times may differ
    // from what the list shows, and are read again.
    NameList unsettled;
};

#pragma once

#include "core/FileTime.h"
#include "core/NameList.h"
#include "core/PackedFileDate.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Platform;

// What a run tells the window while it goes, and how it learns to stop. A
// run may go on on another thread; both calls come from that thread.
class RunObserver {
public:
    virtual ~RunObserver() = default;

    // Before each file: how many are done, out of how many, and the name in hand.
    virtual void Advance(std::size_t done, std::size_t total, std::string_view name) = 0;
    // Asked between files, never in the middle of one.
    virtual bool ShouldStop() = 0;
};

// The files a run changed in one directory (given with its trailing "/"),
// each with its last-write time before the run and the one the run left.
struct ChangeRecord {
    std::string directory;
    NameList names;
    std::vector<FileTime> before;
    std::vector<FileTime> after;

    std::size_t Size() const { return names.Size(); }
    bool Empty() const { return names.Empty(); }
    void Add(std::string_view name, const FileTime& was, const FileTime& now);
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
};

struct RunResult {
    std::size_t done = 0;  // files dealt with, the failing one not counted
    bool stopped = false;  // the user stopped it between two files
    std::optional<RunFailure> failure;
    // What Ctrl+Z gives back next. After a change: each file it changed,
    // once, by the first name that reached it. After a restore: the files it
    // did not give back (skipped, or not reached after a stop), so that they
    // can be tried again.
    ChangeRecord undo;
    // Every name the run set, with the last-write time it reads now: what the
    // file list shows afterwards.
    NamedTimes newTimes;
    // A restore: full paths of files changed by someone else since, left alone.
    std::vector<std::string> changedSince;
    // A restore: full paths of files it could not give back (gone, no longer
    // a regular file, not opened or not set); kept in undo.
    std::vector<std::string> skipped;
};

// The files to change, in list order, and the date they get (nothing: a
// date that has no packed form, which fails to set).
struct ChangePlan {
    std::string directory;  // with its trailing "/"
    NameList names;
    std::optional<PackedFileDate> date;
};

// Sets the date of every file of the plan in list order, opening each
// exclusively; the first failure ends the run and no later file is changed.
// Files are opened a few ahead of the one being set; those never reached are
// closed untouched. Files already changed stay changed. Returns once every
// file is closed.
RunResult ApplyChange(const ChangePlan& plan, Platform& platform, RunObserver& observer);

// Gives every file of the record its earlier time back, in list order, with
// the same opening rules. A file whose time is no longer the one the change
// left is left alone and listed; a file that cannot be given back is skipped,
// listed and kept for another try; the rest are restored all the same.
RunResult RestoreChange(const ChangeRecord& record, Platform& platform, RunObserver& observer);

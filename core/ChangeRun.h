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
    // A change: the files it changed. A restore: the files it has not taken
    // back yet (from the failure or stop on), so that it can be tried again.
    ChangeRecord record;
    // A restore: full paths of files changed by someone else since, left alone.
    std::vector<std::string> changedSince;
};

// The files to change, in list order, and the date they get.
struct ChangePlan {
    std::string directory;  // with its trailing "/"
    NameList names;
    PackedFileDate date = kNoFileDate;
};

// Sets the date of every file of the plan in order, opening each exclusively;
// the first failure ends the run. Files already changed stay changed.
RunResult ApplyChange(const ChangePlan& plan, Platform& platform, RunObserver& observer);

// Gives every file of the record its earlier time back, in order and with the
// same open and failure rules, except files whose time is no longer the one
// the change left: those are left alone and listed.
RunResult RestoreChange(const ChangeRecord& record, Platform& platform, RunObserver& observer);

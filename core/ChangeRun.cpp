#include "core/ChangeRun.h"

#include "core/ChangeMessages.h"
#include "core/OneLineName.h"
#include "core/OpenPipeline.h"
#include "core/Platform.h"
#include "core/ScopedFile.h"

#include <cerrno>
#include <cstdint>
#include <functional>
#include <unordered_set>
#include <utility>

void ChangeRecord::Add(std::string_view name, const FileTime& was, const FileTime& now)
{
    // The three stay in step: a name the list cannot take has no times either.
    if (names.Add(name)) {
        before.push_back(was);
        after.push_back(now);
    }
}

void ChangeRecord::Reserve(const NameList& upTo)
{
    names.Reserve(upTo.Size(), upTo.Bytes().size());
    before.reserve(upTo.Size());
    after.reserve(upTo.Size());
}

void NamedTimes::Reserve(const NameList& upTo)
{
    names.Reserve(upTo.Size(), upTo.Bytes().size());
    times.reserve(upTo.Size());
}

void NamedTimes::Add(std::string_view name, const FileTime& time)
{
    if (names.Add(name)) {
        times.push_back(time);
    }
}

namespace {

RunFailure WriteOpenFailure(const std::string& path)
{
    return {kWriteOpenFailedPrefix + OneLineName(path) + kWriteOpenFailedSuffix, true};
}

RunFailure SetFailure()
{
    return {kDateSetFailed, false};
}

std::string PathOf(const std::string& directory, std::string_view name)
{
    std::string path;
    path.reserve(directory.size() + name.size());
    path.append(directory).append(name);
    return path;
}

}  // namespace

RunResult ApplyChange(const ChangePlan& plan, Platform& platform, RunObserver& observer)
{
    RunResult result;
    result.undo.directory = plan.directory;
    result.newTimes.directory = plan.directory;
    // Grown once rather than doubled along the way: on a million files each
    // doubling copies what is there and faults in fresh pages.
    result.undo.Reserve(plan.names);
    result.newTimes.Reserve(plan.names);
    // Converted once for the whole run; a date without an instant fails at
    // the first file, as a set would.
    const std::optional<FileTime> target = plan.date ? platform.LocalDateToTime(*plan.date) : std::nullopt;
    const std::size_t total = plan.names.Size();
    const DirectorySession directory(platform, plan.directory);
    OpenPipeline files(platform, directory, plan.names, FileAccess::ReadWrite);
    for (std::size_t i = 0; i < total; ++i) {
        if (observer.ShouldStop()) {
            result.stopped = true;
            break;
        }
        const std::string_view name = plan.names[i];
        observer.Advance(i, total, name);
        const OpenedFile file = files.Take(i);
        if (!file.IsOpen()) {
            result.failure = WriteOpenFailure(PathOf(plan.directory, name));
            break;
        }
        const SetOutcome set =
            target ? platform.SetModifiedTime(file.handle, *target, file.times) : SetOutcome{EINVAL, {}};
        files.Close(file.handle);
        if (set.error != 0) {
            result.failure = SetFailure();
            break;
        }
        ++result.done;
        result.newTimes.Add(name, set.readBack.modified);
        // A file that already had this time has nothing to take back. That is
        // also how a second name of one file shows (a link, a hard link): the
        // first name set it, and its earlier time is remembered there, once.
        if (file.times.modified != set.readBack.modified) {
            result.undo.Add(name, file.times.modified, set.readBack.modified);
        }
    }
    files.Finish();
    return result;
}

namespace {

// The files a restore gave back, by identity. Asked only when a file looks
// changed since, which is rare, so the index is built on the first question.
class RestoredFiles {
public:
    explicit RestoredFiles(std::size_t upTo) { list_.reserve(upTo); }
    void Add(const FileIdentity& identity)
    {
        list_.push_back(identity);
        if (indexed_) {
            index_.insert(identity);
        }
    }
    bool Contains(const FileIdentity& identity)
    {
        if (!indexed_) {
            index_.insert(list_.begin(), list_.end());
            indexed_ = true;
        }
        return index_.count(identity) != 0;
    }

private:
    struct Hash {
        std::size_t operator()(const FileIdentity& identity) const
        {
            return std::hash<std::uint64_t>()(identity.inode * 31 + identity.device);
        }
    };
    std::vector<FileIdentity> list_;
    std::unordered_set<FileIdentity, Hash> index_;
    bool indexed_ = false;
};

}  // namespace

RunResult RestoreChange(const ChangeRecord& record, Platform& platform, RunObserver& observer)
{
    RunResult result;
    result.undo.directory = record.directory;
    result.newTimes.directory = record.directory;
    result.newTimes.Reserve(record.names);
    const std::size_t total = record.Size();
    const DirectorySession directory(platform, record.directory);
    OpenPipeline files(platform, directory, record.names, FileAccess::ReadWrite);
    RestoredFiles restored(total);
    std::size_t i = 0;
    for (; i < total; ++i) {
        if (observer.ShouldStop()) {
            result.stopped = true;
            break;
        }
        const std::string_view name = record.names[i];
        observer.Advance(i, total, name);
        const OpenedFile file = files.Take(i);
        ++result.done;
        if (!file.IsOpen()) {
            result.skipped.push_back(PathOf(record.directory, name));
            result.undo.Add(name, record.before[i], record.after[i]);
            continue;
        }
        if (file.times.modified != record.after[i]) {
            files.Close(file.handle);
            // Another name of a file given back already is no change by
            // someone else: one file, remembered under two names.
            if (!restored.Contains(file.identity)) {
                result.changedSince.push_back(PathOf(record.directory, name));
            }
            continue;
        }
        const SetOutcome set = platform.SetModifiedTime(file.handle, record.before[i], file.times);
        files.Close(file.handle);
        if (set.error != 0) {
            result.skipped.push_back(PathOf(record.directory, name));
            result.undo.Add(name, record.before[i], record.after[i]);
            continue;
        }
        result.newTimes.Add(name, set.readBack.modified);
        restored.Add(file.identity);
    }
    files.Finish();
    // What a stop left unreached can be tried again.
    for (; i < total; ++i) {
        result.undo.Add(record.names[i], record.before[i], record.after[i]);
    }
    return result;
}

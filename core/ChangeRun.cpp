#include "core/ChangeRun.h"

#include "core/ChangeMessages.h"
#include "core/Platform.h"
#include "core/ScopedFile.h"

void ChangeRecord::Add(std::string_view name, const FileTime& was, const FileTime& now)
{
    names.Add(name);
    before.push_back(was);
    after.push_back(now);
}

namespace {

RunFailure WriteOpenFailure(const std::string& path)
{
    return {kWriteOpenFailedPrefix + path + kWriteOpenFailedSuffix, true};
}

RunFailure SetFailure()
{
    return {kDateSetFailed, false};
}

}  // namespace

RunResult ApplyChange(const ChangePlan& plan, Platform& platform, RunObserver& observer)
{
    RunResult result;
    result.record.directory = plan.directory;
    const std::size_t total = plan.names.Size();
    std::string path;
    path.reserve(plan.directory.size() + 256);
    const ScopedDirectory inDirectory(platform, plan.directory);
    for (std::size_t i = 0; i < total; ++i) {
        if (observer.ShouldStop()) {
            result.stopped = true;
            break;
        }
        const std::string_view name = plan.names[i];
        observer.Advance(i, total, name);
        path.assign(plan.directory).append(name);
        ScopedFile file(platform, platform.OpenForReadingAndWriting(path));
        if (!file.IsOpen()) {
            result.failure = WriteOpenFailure(path);
            break;
        }
        FileTime before;
        const bool known = platform.FileGetTime(file.Handle(), before);
        if (platform.FileSetDate(file.Handle(), plan.date) != 0) {
            file.Close();
            result.failure = SetFailure();
            break;
        }
        // Remembered only with both times known: a restore must be able to
        // tell whether the file still carries the time this run left.
        FileTime after;
        if (known && platform.FileGetTime(file.Handle(), after)) {
            result.record.Add(name, before, after);
        }
        file.Close();
        ++result.done;
    }
    return result;
}

RunResult RestoreChange(const ChangeRecord& record, Platform& platform, RunObserver& observer)
{
    RunResult result;
    result.record.directory = record.directory;
    const std::size_t total = record.Size();
    std::string path;
    path.reserve(record.directory.size() + 256);
    const ScopedDirectory inDirectory(platform, record.directory);
    std::size_t i = 0;
    for (; i < total; ++i) {
        if (observer.ShouldStop()) {
            result.stopped = true;
            break;
        }
        const std::string_view name = record.names[i];
        observer.Advance(i, total, name);
        path.assign(record.directory).append(name);
        ScopedFile file(platform, platform.OpenForReadingAndWriting(path));
        if (!file.IsOpen()) {
            result.failure = WriteOpenFailure(path);
            break;
        }
        FileTime current;
        if (!platform.FileGetTime(file.Handle(), current)) {
            file.Close();
            result.failure = RunFailure{kDateReadFailed, false};
            break;
        }
        if (current != record.after[i]) {
            result.changedSince.push_back(path);
        } else if (platform.FileSetTime(file.Handle(), record.before[i]) != 0) {
            file.Close();
            result.failure = SetFailure();
            break;
        }
        file.Close();
        ++result.done;
    }
    for (; i < total; ++i) {
        result.record.Add(record.names[i], record.before[i], record.after[i]);
    }
    return result;
}

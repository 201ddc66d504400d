#include "core/ChangeRun.h"

#include "core/ChangeMessages.h"
#include "core/OneLineName.h"
#include "core/Platform.h"
#include "core/ScopedFile.h"

#include <optional>
#include <utility>

void ChangeRecord::Add(std::string_view name, const FileTime& was, const FileTime& now)
{
    // The three stay in step: a name the list cannot take has no times either.
    if (names.Add(name)) {
        before.push_back(was);
        after.push_back(now);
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

// The loop both runs share: the files of one directory in order, each opened
// exclusively and closed before the next, asking between files whether to
// stop. step(index, path, handle) deals with the open file; a failure it
// returns ends the walk (the file is closed before the result is seen).
// Returns the index the walk ended at.
template <class Names, class Step>
std::size_t WalkFiles(const std::string& directory, const Names& names, Platform& platform, RunObserver& observer,
                      RunResult& result, Step step)
{
    const std::size_t total = names.Size();
    std::string path;
    path.reserve(directory.size() + 256);
    const ScopedDirectory inDirectory(platform, directory);
    std::size_t i = 0;
    for (; i < total; ++i) {
        if (observer.ShouldStop()) {
            result.stopped = true;
            break;
        }
        const std::string_view name = names[i];
        observer.Advance(i, total, name);
        path.assign(directory).append(name);
        ScopedFile file(platform, platform.OpenForReadingAndWriting(path));
        if (!file.IsOpen()) {
            result.failure = WriteOpenFailure(path);
            break;
        }
        std::optional<RunFailure> failure = step(i, path, file.Handle());
        file.Close();
        if (failure) {
            result.failure = std::move(failure);
            break;
        }
        ++result.done;
    }
    return i;
}

}  // namespace

RunResult ApplyChange(const ChangePlan& plan, Platform& platform, RunObserver& observer)
{
    RunResult result;
    result.record.directory = plan.directory;
    WalkFiles(plan.directory, plan.names, platform, observer, result,
              [&](std::size_t i, const std::string&, FileHandle handle) -> std::optional<RunFailure> {
                  FileTime before;
                  const bool known = platform.FileGetTime(handle, before);
                  if (platform.FileSetDate(handle, plan.date) != 0) {
                      return SetFailure();
                  }
                  // Remembered only with both times known: a restore must be able
                  // to tell whether the file still carries the time this run left.
                  FileTime after;
                  if (known && platform.FileGetTime(handle, after)) {
                      result.record.Add(plan.names[i], before, after);
                  }
                  return std::nullopt;
              });
    return result;
}

RunResult RestoreChange(const ChangeRecord& record, Platform& platform, RunObserver& observer)
{
    RunResult result;
    result.record.directory = record.directory;
    const std::size_t end =
        WalkFiles(record.directory, record.names, platform, observer, result,
                  [&](std::size_t i, const std::string& path, FileHandle handle) -> std::optional<RunFailure> {
                      FileTime current;
                      if (!platform.FileGetTime(handle, current)) {
                          return RunFailure{kDateReadFailed, false};
                      }
                      if (current != record.after[i]) {
                          result.changedSince.push_back(path);
                      } else if (platform.FileSetTime(handle, record.before[i]) != 0) {
                          return SetFailure();
                      }
                      return std::nullopt;
                  });
    // What was not reached, the failing file included, can be tried again.
    for (std::size_t i = end; i < record.Size(); ++i) {
        result.record.Add(record.names[i], record.before[i], record.after[i]);
    }
    return result;
}

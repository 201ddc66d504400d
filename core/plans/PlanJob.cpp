#include "core/plans/PlanJob.h"

#include "core/dates/TimeStep.h"
#include "core/names/OneLineName.h"
#include "core/plans/ChangeMessages.h"
#include "core/plans/FileSystem.h"
#include "core/plans/OpenPipeline.h"
#include "core/plans/ScopedFile.h"
#include "core/plans/SetFiles.h"
#include "core/plans/VolumeRunState.h"

#include <algorithm>
#include <cerrno>
#include <utility>
#include <variant>

namespace {

RunFailure WriteOpenFailure(const std::string& path)
{
    return {kWriteOpenFailedPrefix + OneLineName(path) + kWriteOpenFailedSuffix, true};
}

RunFailure SetFailure()
{
    return {kDateSetFailed, false};
}

// What the plan wants of one file, as its open found it.
enum class Decision { Set, Keep, ChangedSince, NoTarget };

// The file at index as the plan saw it; a stamp of no file where it saw none.
FileStamp StampAt(const RecordedTimes& recorded, std::size_t index)
{
    return index < recorded.stamps.size() ? recorded.stamps[index] : FileStamp{};
}

// What a restore has not given back from index on: kept to try again.
void KeepFrom(std::size_t index, const Plan& plan, ChangeRecord& undo)
{
    const ChangeRecord rest = plan.RecordFrom(index);
    for (std::size_t i = 0; i < rest.Size(); ++i) {
        undo.Add(rest.files[i], rest.before[i], rest.after[i], rest.sizes[i], rest.files.IsLink(i));
    }
}

}  // namespace

// One pass over the plan; every entry into the job's result goes through
// Record, under the job's lock, so that a window giving up on the run can
// take what it has done at any moment.
class PlanJob::Run {
public:
    Run(PlanJob& job, FileSystem& platform, RunObserver& observer)
        : job_(job), plan_(*job.plan_), platform_(platform), observer_(observer),
          // Every folder of a tree knows the files set in those before.
          setFiles_(job.volume_ != nullptr ? job.volume_->setFiles : ownSetFiles_)
    {
        if (job.volume_ == nullptr) {
            ownSetFiles_.Reserve(plan_.Size());
        }
    }

    void Go()
    {
        {
            const std::lock_guard<std::mutex> lock(job_.mutex_);
            RunResult& result = job_.result_;
            result.restore = plan_.purpose == Plan::Purpose::Restore;
            result.undo.files = FileSet(plan_.files.Folder());
            result.newTimes.directory = plan_.files.Folder();
            // Grown once rather than doubled along the way: on a million
            // files each doubling copies what is there.
            if (plan_.purpose == Plan::Purpose::Change) {
                result.undo.Reserve(plan_.files.Names());
            }
            result.newTimes.Reserve(plan_.files.Names());
        }
        const std::size_t total = plan_.Size();
        const DirectorySession directory(platform_, plan_.files.Folder());
        // A time the volume cannot hold is refused before any file changes.
        if (const std::optional<TimeLimits> limits = directory.Limits(); limits && !plan_.FitsIn(*limits)) {
            Record([](RunResult& result) {
                result.failure = SetFailure();
                result.failure->beyondVolume = true;
                return false;
            });
            Finish(0, false);
            observer_.ResultReady();
            return;
        }
        OpenPipeline files(platform_, directory, plan_.files.Names(), plan_.files.Links(), FileAccess::ReadWrite,
                           job_.volume_);
        std::size_t i = 0;
        bool stopped = false;
        for (; i < total; ++i) {
            if (observer_.ShouldStop()) {
                stopped = true;
                break;
            }
            const std::string_view name = plan_.files[i];
            observer_.Advance(i, total, name);
            const OpenedFile file = files.Take(i);
            if (!Handle(i, name, file, files)) {
                break;
            }
        }
        Finish(i, stopped);
        observer_.ResultReady();
        // Only closes are left, of files opened ahead and never set.
        files.Finish();
    }

private:
    // Deals with file i; false when the run ends there.
    bool Handle(std::size_t i, std::string_view name, const OpenedFile& file, OpenPipeline& files)
    {
        const bool restore = plan_.purpose == Plan::Purpose::Restore;
        const bool link = plan_.files.IsLink(i);
        if (!file.IsOpen()) {
            // A link where the listing saw a file: not what the plan saw.
            if (file.error == ELOOP && !link) {
                return Record([&](RunResult& result) {
                    result.changedSince.push_back(plan_.files.PathOf(i));
                    result.unsettled.Add(name);
                    return true;
                });
            }
            if (restore) {
                return Record([&](RunResult& result) { return Skip(result, i, name, link, Recorded().expected[i]); });
            }
            return Record([&](RunResult& result) {
                result.failure = WriteOpenFailure(plan_.files.PathOf(i));
                return false;
            });
        }
        FileTime target{};
        const Decision decision = Decide(i, file, target);
        if (decision != Decision::Set) {
            files.Close(file.handle);
            return Record([&](RunResult& result) {
                switch (decision) {
                case Decision::Keep:
                    ++result.done;
                    result.newTimes.Add(name, file.times.modified);
                    return true;
                case Decision::ChangedSince:
                    // Another name of a file set already is no change by
                    // someone else: one file, reached by two names.
                    if (!setFiles_.Contains(file.identity)) {
                        result.changedSince.push_back(plan_.files.PathOf(i));
                        result.unsettled.Add(name);
                    }
                    return true;
                default:
                    result.failure = SetFailure();
                    return false;
                }
            });
        }
        // Given up on while this file's open was out: the user has been told
        // what the run did, so an open that comes back only now changes
        // nothing, whenever that is.
        if (job_.taken_) {
            files.Close(file.handle);
            return false;
        }
        steps_.Saw(file.identity.device, file.times.modified);
        const SetOutcome set = platform_.SetModifiedTime(file.handle, target, file.times);
        // Kept as finely as the volume keeps times: its own rounding is no
        // failure. Anything else (ignored, clamped, moved) is.
        if (set.error == 0 && set.readBackKnown && steps_.Kept(file.identity.device, target, set.readBack.modified)) {
            files.Close(file.handle);
            return Record([&](RunResult& result) {
                ++result.done;
                result.newTimes.Add(name, set.readBack.modified);
                setFiles_.Add(file.identity);
                // A change remembers what it can take back: a file that had
                // this time already has nothing to give back.
                if (!restore && file.times.modified != set.readBack.modified) {
                    result.undo.Add(name, file.times.modified, set.readBack.modified, file.size, link);
                }
                return true;
            });
        }
        const std::optional<FileTime> left = PutBack(file, set);
        files.Close(file.handle);
        return Record([&](RunResult& result) {
            if (restore) {
                return Skip(result, i, name, link, left.value_or(file.times.modified));
            }
            result.failure = SetFailure();
            result.unsettled.Add(name);
            // Left at a time of the volume's own: Ctrl+Z still knows it.
            if (left) {
                result.failure->fileLeftChanged = true;
                result.undo.Add(name, file.times.modified, *left, file.size, link);
            }
            return false;
        });
    }

    // A set that did not keep the time asked for may still have moved the
    // file (a volume that clamps, or rounds the wrong way): its time is put
    // back at once. The time it is left at where that fails too; nothing
    // when it holds its time as the open saw it.
    std::optional<FileTime> PutBack(const OpenedFile& file, const SetOutcome& set)
    {
        if (!set.readBackKnown || set.readBack.modified == file.times.modified) {
            return std::nullopt;
        }
        const SetOutcome back = platform_.SetModifiedTime(file.handle, file.times.modified, file.times);
        if (!back.readBackKnown) {
            return set.readBack.modified;
        }
        if (back.readBack.modified == file.times.modified) {
            return std::nullopt;
        }
        return back.readBack.modified;
    }

    // The plan's times where it has recorded ones: every restore has.
    const RecordedTimes& Recorded() const { return std::get<RecordedTimes>(plan_.target); }

    Decision Decide(std::size_t i, const OpenedFile& file, FileTime& target)
    {
        const FileTime& now = file.times.modified;
        if (const auto* one = std::get_if<OneTime>(&plan_.target)) {
            if (!one->time) {
                return Decision::NoTarget;
            }
            target = *one->time;
            // Confirming the date a file shows already changes nothing.
            const std::optional<FileTime> end = Shifted(target, one->keepWithinNs);
            return end && !(now < target) && now < *end ? Decision::Keep : Decision::Set;
        }
        const RecordedTimes& recorded = Recorded();
        if (now != recorded.expected[i] || !StampAt(recorded, i).SameFileAs(file.Stamp())) {
            return Decision::ChangedSince;
        }
        target = recorded.times[i];
        return target == now ? Decision::Keep : Decision::Set;
    }

    // A restore passes the file over, to try again with the time it holds.
    bool Skip(RunResult& result, std::size_t i, std::string_view name, bool link, const FileTime& holds)
    {
        result.skipped.push_back(plan_.files.PathOf(i));
        result.undo.Add(name, Recorded().times[i], holds, StampAt(Recorded(), i).size, link);
        result.unsettled.Add(name);
        return true;
    }

    // Enters what file reached decided into the result, unless the window
    // has given up on the run; false when the run ends here.
    template <class Entry> bool Record(Entry entry)
    {
        const std::lock_guard<std::mutex> lock(job_.mutex_);
        if (job_.taken_) {
            return false;
        }
        const bool goOn = entry(job_.result_);
        ++job_.reached_;
        return goOn;
    }

    void Finish(std::size_t end, bool stopped)
    {
        const std::lock_guard<std::mutex> lock(job_.mutex_);
        if (job_.taken_) {
            return;
        }
        RunResult& result = job_.result_;
        result.stopped = stopped;
        // What a restore did not reach can be tried again.
        if (plan_.purpose == Plan::Purpose::Restore) {
            KeepFrom(end, plan_, result.undo);
        }
        job_.ready_ = true;
    }

    PlanJob& job_;
    const Plan& plan_;
    FileSystem& platform_;
    RunObserver& observer_;
    SetFiles ownSetFiles_;
    SetFiles& setFiles_;
    LearnedSteps steps_;
};

PlanJob::PlanJob(std::shared_ptr<const Plan> plan, VolumeRunState* volume) : plan_(std::move(plan)), volume_(volume)
{
}

void PlanJob::Exec(FileSystem& platform, RunObserver& observer)
{
    Run(*this, platform, observer).Go();
}

RunResult PlanJob::TakeResult()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (taken_) {
        return {};
    }
    taken_ = true;
    if (!ready_ && plan_->purpose == Plan::Purpose::Restore) {
        // The file in hand and those after it are not given back yet.
        KeepFrom(reached_, *plan_, result_.undo);
    }
    return std::move(result_);
}

bool PlanJob::IsResultReady() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return ready_;
}

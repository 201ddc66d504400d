#include "core/plans/PreviewJob.h"

#include "core/dates/PackedFileDate.h"
#include "core/media/NameDate.h"
#include "core/media/RecordedTime.h"
#include "core/plans/PipelineDepth.h"
#include "core/plans/Platform.h"
#include "core/plans/PreviewRowSink.h"
#include "core/plans/ScopedFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

namespace {

// How often the job looks at its readers, tells how far it is and asks
// whether to stop.
constexpr auto kTick = std::chrono::milliseconds(10);

// Whether a time lies in the years the date dialog takes, in local time.
bool IsSettable(LocalTimeZone& platform, const FileTime& time)
{
    const std::optional<DateTime> local = platform.InstantToLocalCivil(time.seconds);
    return local && local->year >= kFirstPackedYear && local->year <= kLastSettableYear;
}

}  // namespace

PreviewJob::PreviewJob(Selection selection, PreviewWay way, std::int64_t shiftNs)
    : selection_(std::move(selection)), way_(way), shiftNs_(shiftNs)
{
}

void PreviewJob::NoteOpen(std::int64_t nanoseconds)
{
    nanoseconds = std::max<std::int64_t>(nanoseconds, 1);
    std::int64_t fastest = fastestOpenNs_.load();
    while ((fastest == 0 || nanoseconds < fastest) && !fastestOpenNs_.compare_exchange_weak(fastest, nanoseconds)) {
    }
}

PreviewRow PreviewJob::Read(Platform& platform, const DirectorySession& directory, std::size_t index)
{
    PreviewRow row;
    const std::string_view name = selection_.files[index];
    row.name.assign(name);
    const LinkRule links = selection_.files.Rule(index);
    const auto start = std::chrono::steady_clock::now();
    ScopedFile file(platform, directory.Open(name, FileAccess::Read, links));
    const OpenedFile& opened = file.File();
    // Timed only where it opened: a name that fails at once says nothing of
    // what an open costs.
    if (opened.IsOpen()) {
        NoteOpen(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
    }
    if (!opened.IsOpen()) {
        row.reason = opened.error == EWOULDBLOCK ? "使用中です"
                     : opened.error == ELOOP     ? "一覧のあとで置き換えられました"
                                                 : "開けません";
        return row;
    }
    row.current = opened.times.modified;
    row.currentKnown = true;
    row.stamp = opened.Stamp();
    const LocalToInstant local = [&platform](const DateTime& civil) { return platform.LocalCivilToInstant(civil); };
    // Only a time the date dialog could set becomes a new time: one outside
    // its years, or none at all (a shift past what a file time holds, a
    // recorded time before 1970), is shown as out of range and the file is
    // left as it is.
    const auto take = [&](const std::optional<FileTime>& time, PreviewSource source, const char* outOfRange) {
        if (time && IsSettable(platform, *time)) {
            row.target = time;
            row.source = source;
        } else {
            row.reason = outOfRange;
        }
    };
    // A recorded time as an instant; a date alone (a messaging app's name,
    // an XMP capture date without a time) at the file's own time of day.
    const auto instantOf = [&](RecordedTime time) -> std::optional<FileTime> {
        if (!time.hasTimeOfDay) {
            const std::optional<DateTime> own = platform.InstantToLocalCivil(row.current.seconds);
            if (!own) {
                return std::nullopt;
            }
            time = WithTimeOfDay(time, own->hour, own->minute, own->second, row.current.nanoseconds);
        }
        return RecordedInstant(time, local);
    };
    // The date in the name; nothing where the name has none.
    const auto fromName = [&]() {
        if (const std::optional<NameDate> found = FindNameDate(name)) {
            take(instantOf(found->time), PreviewSource::FileName, "ファイル名の日時が範囲外です");
        }
    };
    switch (way_) {
    case PreviewWay::Shift:
        take(Shifted(row.current, shiftNs_), PreviewSource::Shift, "ずらした日時が範囲外です");
        return row;
    case PreviewWay::NameTime:
        fromName();
        return row;
    case PreviewWay::CaptureTime: {
        const MediaDate media = platform.ReadMediaDate(opened.handle, stop_);
        if (media.time) {
            if (!IsValidRecordedTime(*media.time)) {
                row.reason = MediaDateProblemText(MediaDateProblem::BadDate);
                return row;
            }
            take(instantOf(*media.time), PreviewSource::Capture, "撮影日時が範囲外です");
            return row;
        }
        if (!NameMayStandIn(media.problem)) {
            row.reason = MediaDateProblemText(media.problem);
            return row;
        }
        fromName();
        return row;
    }
    }
    return row;
}

void PreviewJob::Work(Platform& platform, const DirectorySession& directory)
{
    const std::size_t total = Total();
    while (!stop_) {
        const std::size_t index = next_++;
        if (index >= total) {
            return;
        }
        PreviewRow row = Read(platform, directory, index);
        const std::lock_guard<std::mutex> lock(mutex_);
        rows_[index] = std::move(row);
        read_[index] = true;
        while (readyCount_ < total && read_[readyCount_]) {
            ++readyCount_;
        }
        if (readyCount_ == total) {
            allRead_.notify_all();
        }
    }
}

void PreviewJob::Exec(Platform& platform, RunObserver& observer, PreviewRowSink& sink)
{
    const std::size_t total = Total();
    {
        // Made here, on the job's own thread, not where the job was made.
        const std::lock_guard<std::mutex> lock(mutex_);
        rows_.resize(total);
        read_.assign(total, false);
    }
    const DirectorySession directory(platform, selection_.files.Folder());
    const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> readers;
    const auto growTo = [&](std::size_t count) {
        while (readers.size() < std::min(count, total)) {
            try {
                readers.emplace_back([this, &platform, &directory] { Work(platform, directory); });
            } catch (const std::system_error&) {
                break;  // go on with the threads there are
            }
        }
    };
    // One a processor to start with: reading a header costs processor time.
    // Then as the volume's opens say (ThreadsOnVolume): more only where they
    // wait on a server.
    growTo(processors);
    std::size_t told = 0;
    for (;;) {
        std::size_t ready = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            allRead_.wait_for(lock, kTick, [&] { return readyCount_ >= total; });
            ready = readyCount_;
        }
        // Rows below ready are final: no reader writes them again.
        if (ready > told) {
            sink.RowsRead(std::span<const PreviewRow>(rows_).subspan(told, ready - told));
            told = ready;
        }
        if (ready >= total) {
            break;
        }
        observer.Advance(ready, total, selection_.files[ready]);
        if (observer.ShouldStop()) {
            stop_ = true;
            break;
        }
        const std::size_t left = total - std::min(next_.load(), total);
        growTo(ThreadsOnVolume(static_cast<double>(fastestOpenNs_.load()), left, readers.size(), processors));
    }
    readerCount_ = readers.size();
    for (std::thread& reader : readers) {
        reader.join();
    }
    observer.ResultReady();
}

bool PreviewJob::IsComplete() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return readyCount_ == Total();
}

Plan PreviewJob::ToPlan() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    Plan plan{FileSet(selection_.files.Folder()), Plan::Purpose::Change, RecordedTimes{}};
    auto& recorded = std::get<RecordedTimes>(plan.target);
    for (std::size_t i = 0; i < readyCount_; ++i) {
        const PreviewRow& row = rows_[i];
        if (!row.currentKnown || !row.target || *row.target == row.current) {
            continue;
        }
        if (plan.files.Add(selection_.files[i], selection_.files.IsLink(i))) {
            recorded.times.push_back(*row.target);
            recorded.expected.push_back(row.current);
            recorded.stamps.push_back(row.stamp);
        }
    }
    return plan;
}

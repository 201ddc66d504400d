#include "core/plans/PreviewJob.h"

#include "core/dates/PackedFileDate.h"
#include "core/media/NameDate.h"
#include "core/media/RecordedTime.h"
#include "core/plans/PipelineDepth.h"
#include "core/plans/Platform.h"
#include "core/plans/PreviewRowSink.h"
#include "core/plans/ScopedFile.h"
#include "core/plans/TreeWalk.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

namespace {

// How often the job looks at its readers, tells how far it is and asks
// whether to stop.
constexpr auto kTick = std::chrono::milliseconds(10);
// Readers of a preview that reads no file's bytes (the dates in the names, a
// shift) on a local disk: each only opens and closes, and beyond a few they
// queue on the process's one table of open files rather than add speed
// (on 15 processors, 15 readers took twice as long as 4).
constexpr std::size_t kMostCallingReaders = 4;

// Whether a time lies in the years the date dialog takes, in local time.
bool IsSettable(LocalTimeZone& platform, const FileTime& time)
{
    const std::optional<DateTime> local = platform.InstantToLocalCivil(time.seconds);
    return local && local->year >= kFirstPackedYear && local->year <= kLastSettableYear;
}

}  // namespace

PreviewJob::PreviewJob(Selection selection, PreviewWay way, std::int64_t shiftNs) : way_(way), shiftNs_(shiftNs)
{
    tree_.root = selection.files.Folder();
    tree_.folders.push_back({std::move(selection.files), {}});
    Index();
}

PreviewJob::PreviewJob(TreeQuery tree, PreviewWay way, std::int64_t shiftNs)
    : way_(way), shiftNs_(shiftNs), walk_(std::make_unique<TreeWalk>(tree.root, tree.mask, tree.hiddenFolders))
{
    tree_.root = FileSet(std::move(tree.root)).Folder();
    walking_ = true;
}

PreviewJob::~PreviewJob() = default;

std::size_t PreviewJob::FoldersFound() const
{
    return walk_ ? walk_->FoldersRead() : 1;
}

std::size_t PreviewJob::FilesFound() const
{
    return walk_ ? walk_->FilesFound() : total_.load();
}

void PreviewJob::Index()
{
    firstRow_.clear();
    firstRow_.reserve(tree_.folders.size());
    std::size_t rows = 0;
    std::size_t withFiles = 0;
    std::size_t leftOut = 0;
    for (const WalkedFolder& folder : tree_.folders) {
        firstRow_.push_back(rows);
        if (!folder.problem.empty()) {
            ++rows;
            ++leftOut;
        } else {
            rows += folder.files.Size();
            withFiles += folder.files.Empty() ? 0 : 1;
        }
    }
    folderCount_ = withFiles;
    foldersLeftOut_ = leftOut;
    total_ = rows;
    indexed_ = true;
}

std::size_t PreviewJob::FolderOf(std::size_t row) const
{
    // The last folder starting at or before the row: folders without rows
    // start where the next one does.
    const auto after = std::upper_bound(firstRow_.begin(), firstRow_.end(), row);
    std::size_t folder = static_cast<std::size_t>(after - firstRow_.begin()) - 1;
    while (tree_.folders[folder].problem.empty() && tree_.folders[folder].files.Empty()) {
        --folder;  // never past the folder that holds the row
    }
    return folder;
}

std::string_view PreviewJob::NameOf(std::size_t row) const
{
    const std::size_t folder = FolderOf(row);
    const WalkedFolder& walked = tree_.folders[folder];
    return walked.problem.empty() ? walked.files[row - firstRow_[folder]] : std::string_view(walked.files.Folder());
}

void PreviewJob::NoteOpen(std::int64_t nanoseconds)
{
    nanoseconds = std::max<std::int64_t>(nanoseconds, 1);
    std::int64_t fastest = fastestOpenNs_.load();
    while ((fastest == 0 || nanoseconds < fastest) && !fastestOpenNs_.compare_exchange_weak(fastest, nanoseconds)) {
    }
}

PreviewRow PreviewJob::Read(Platform& platform, const DirectorySession& directory, std::size_t folder,
                            std::size_t index)
{
    PreviewRow row;
    const FileSet& files = tree_.folders[folder].files;
    const std::string_view name = files[index];
    row.name.assign(name);
    row.folder = static_cast<std::uint32_t>(folder);
    const LinkRule links = files.Rule(index);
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

void PreviewJob::Work(Platform& platform)
{
    const std::size_t total = Total();
    // Each reader holds the folder it reads in: rows come folder by folder,
    // so it opens each folder once or a few times.
    std::unique_ptr<DirectorySession> directory;
    std::size_t inFolder = tree_.folders.size();
    while (!stop_) {
        const std::size_t index = next_++;
        if (index >= total) {
            return;
        }
        const std::size_t folder = FolderOf(index);
        const WalkedFolder& walked = tree_.folders[folder];
        PreviewRow row;
        if (!walked.problem.empty()) {
            // Named by its folder's path alone; the root by its full path.
            if (tree_.Below(walked).empty()) {
                row.name = walked.files.Folder();
            }
            row.folder = static_cast<std::uint32_t>(folder);
            row.reason = walked.problem;
            row.isFolder = true;
        } else {
            if (folder != inFolder) {
                directory.reset();
                directory = std::make_unique<DirectorySession>(platform, walked.files.Folder());
                inFolder = folder;
            }
            row = Read(platform, *directory, folder, index - firstRow_[folder]);
        }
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

bool PreviewJob::Walk(Platform& platform, RunObserver& observer)
{
    std::atomic<bool> stop{false};
    const auto walk = [&] { walk_->Exec(platform, stop); };
    std::future<void> walked;
    try {
        walked = std::async(std::launch::async, walk);
    } catch (const std::system_error&) {
        walk();  // no thread to spare: walked here, Esc heard after
    }
    while (walked.valid() && walked.wait_for(kTick) != std::future_status::ready) {
        if (observer.ShouldStop()) {
            stop = true;
            stop_ = true;
        }
    }
    if (walked.valid()) {
        walked.get();
    }
    if (stop_ || !walk_->Complete()) {
        return false;
    }
    std::string root = std::move(tree_.root);
    tree_ = walk_->TakeTree();
    tree_.root = std::move(root);
    Index();
    return true;
}

void PreviewJob::Exec(Platform& platform, RunObserver& observer, PreviewRowSink& sink)
{
    if (walking_) {
        const bool walked = Walk(platform, observer);
        walking_ = false;
        if (!walked) {
            observer.ResultReady();
            return;
        }
    }
    const std::size_t total = Total();
    {
        // Made here, on the job's own thread, not where the job was made.
        const std::lock_guard<std::mutex> lock(mutex_);
        rows_.resize(total);
        read_.assign(total, false);
    }
    const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t local = way_ == PreviewWay::CaptureTime ? processors : std::min(processors, kMostCallingReaders);
    std::vector<std::thread> readers;
    const auto growTo = [&](std::size_t count) {
        while (readers.size() < std::min(count, total)) {
            try {
                readers.emplace_back([this, &platform] { Work(platform); });
            } catch (const std::system_error&) {
                break;  // go on with the threads there are
            }
        }
    };
    // One a processor to start with where headers are read (that costs
    // processor time), a few where only calls are made. Then as the volume's
    // opens say (ThreadsOnVolume): more only where they wait on a server.
    growTo(local);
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
        observer.Advance(ready, total, NameOf(ready));
        if (observer.ShouldStop()) {
            stop_ = true;
            break;
        }
        const std::size_t left = total - std::min(next_.load(), total);
        growTo(ThreadsOnVolume(static_cast<double>(fastestOpenNs_.load()), left, readers.size(), local));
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
    return indexed_ && readyCount_ == Total();
}

std::vector<std::string> PreviewJob::FolderPaths() const
{
    std::vector<std::string> paths;
    paths.reserve(tree_.folders.size());
    for (const WalkedFolder& folder : tree_.folders) {
        paths.emplace_back(tree_.Below(folder));
    }
    return paths;
}

std::vector<Plan> PreviewJob::ToPlans() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Plan> plans;
    for (std::size_t f = 0; f < tree_.folders.size(); ++f) {
        const WalkedFolder& walked = tree_.folders[f];
        if (!walked.problem.empty()) {
            continue;
        }
        Plan plan{FileSet(walked.files.Folder()), Plan::Purpose::Change, RecordedTimes{}};
        auto& recorded = std::get<RecordedTimes>(plan.target);
        for (std::size_t i = 0; i < walked.files.Size() && firstRow_[f] + i < readyCount_; ++i) {
            const PreviewRow& row = rows_[firstRow_[f] + i];
            if (!row.currentKnown || !row.target || *row.target == row.current) {
                continue;
            }
            if (plan.files.Add(walked.files[i], walked.files.IsLink(i))) {
                recorded.times.push_back(*row.target);
                recorded.expected.push_back(row.current);
                recorded.stamps.push_back(row.stamp);
            }
        }
        if (!plan.files.Empty()) {
            plans.push_back(std::move(plan));
        }
    }
    return plans;
}

Plan PreviewJob::ToPlan() const
{
    std::vector<Plan> plans = ToPlans();
    if (plans.empty()) {
        return {FileSet(tree_.root), Plan::Purpose::Change, RecordedTimes{}};
    }
    return std::move(plans.front());
}

// Times the preview of a whole folder tree and the run of its plan, as the
// folder tree's menu runs them, against the standard tools over the same
// files, alternately, in one run:
//
//   usage: bench_tree_preview names [FOLDERS] [FILES_A_FOLDER] [ROUNDS]
//          bench_tree_preview capture FOLDER [ROUNDS]
//          bench_tree_preview memory [ROUNDS]
//          bench_tree_preview make ROOT FOLDERS FILES_A_FOLDER
//          bench_tree_preview share ROOT [ROUNDS]
//
// names: FOLDERS folders (default 1,000) of FILES_A_FOLDER empty files
// (default 100) whose names hold a date (IMG_YYYYMMDD_HHMMSS_N.jpg), made
// in a temporary folder and removed afterwards. Each round reads the
// preview of the names' dates (walk, reads and the rows the preview window
// shows), runs its plan through the change command the window runs, then
// sets the same files with `find ROOT -type f -print0 | xargs -0 touch -m
// -d @T`, which also puts every file off its name's date for the next
// round. One round of each warms the cache first.
//
// capture: the capture times of the photos below FOLDER (made by
// scripts/run-tree-benchmark.sh with exiftool) against one `exiv2 -K
// Exif.Photo.DateTimeOriginal pr` process over the same files, found by
// `find FOLDER -type f -print0 | xargs -0`.
//
// memory: the peak resident size of a program that reads the preview of
// 100,000 named files and makes its plan, in 1,000 folders side by side and
// in 1,000 folders deep (100 chains 10 deep, 5 chains 200 deep), and of
// 10,000 in 100 folders, each a program of its own started alternately.
//
// make: a tree of named files as names makes it, in ROOT, for share.
//
// share: OK on the names' preview of the tree below ROOT (a share, made by
// make on its source) against the floor of any run that keeps tree order:
// the same sets with their read-backs (futimens, fstat) one after another,
// on files opened before and closed after, untimed. Each round starts from
// the floor's time, off the names' dates.
//
// Prints Markdown rows in the README's table format, medians of ROUNDS
// (default 5, 3 for memory and share).
#include "bench/BenchSupport.h"
#include "core/plans/PreviewJob.h"
#include "platform/PosixPlatform.h"
#include "tests/support/InlineCommand.h"
#include "tests/support/RecordingNotifier.h"
#include "ui/preview/PreviewFeed.h"

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using bench::Median;
using bench::Met;
using bench::MillisecondsSince;
using bench::RunShell;
using bench::SteadyClock;
using bench::Unstopped;

// Some 37 seconds apart from 2024-02-03 12:34:56 on, as a burst of photos.
std::string DatedName(std::size_t index)
{
    const std::time_t when = 1706963696 + static_cast<std::time_t>(37 * index);
    std::tm civil{};
    ::gmtime_r(&when, &civil);
    char name[64];
    std::strftime(name, sizeof name, "IMG_%Y%m%d_%H%M%S", &civil);
    return name + ("_" + std::to_string(index) + ".jpg");
}

// chains side by side below root, each depth folders deep, every folder
// with files named files of its own.
bool MakeTree(const std::string& root, std::size_t chains, std::size_t depth, std::size_t files)
{
    std::size_t next = 0;
    for (std::size_t chain = 0; chain < chains; ++chain) {
        std::string folder = root;
        for (std::size_t level = 0; level < depth; ++level) {
            folder += "/" + std::to_string(level == 0 ? chain : level);
            if (::mkdir(folder.c_str(), 0755) != 0 ||
                !bench::MakeEmptyFiles(folder, files, [&next](std::size_t) { return DatedName(next++); })) {
                return false;
            }
        }
    }
    return true;
}

// The window's preview of a tree, on this thread and the job's own; its
// rows are kept, made as the preview window shows them.
struct TreePreview {
    PreviewJob job;
    PreviewFeed rows;

    TreePreview(const std::string& root, PreviewWay way) : job(TreeQuery{root}, way) {}

    bool Read(PosixPlatform& platform)
    {
        Unstopped observer;
        job.Exec(platform, observer, rows);
        return job.IsComplete();
    }

    // Rows with a new time from the given source; takes the rows.
    std::size_t CountFrom(PreviewSource source)
    {
        std::size_t count = 0;
        while (rows.Waiting() > 0) {
            for (const PreviewRow& row : rows.Take(1 << 16).rows) {
                count += row.source == source && row.target ? 1 : 0;
            }
        }
        return count;
    }
};

std::string Count(std::size_t n)
{
    const std::string digits = std::to_string(n);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            text += ',';
        }
        text += digits[i];
    }
    return text;
}

int Names(std::size_t folders, std::size_t filesEach, int rounds)
{
    const std::string root = bench::MakeTempFolder("fdc-tree");
    if (root.empty() || !MakeTree(root, folders, 1, filesEach)) {
        std::fprintf(stderr, "cannot make the tree in %s\n", root.c_str());
        bench::RemoveTree(root);
        return 1;
    }
    const std::size_t files = folders * filesEach;
    PosixPlatform platform;
    RecordingNotifier notifier;
    InlineCommand command(platform, platform, notifier);
    std::vector<double> previews, applies, touches;
    for (int round = 0; round <= rounds; ++round) {
        auto start = SteadyClock::now();
        auto preview = std::make_unique<TreePreview>(root, PreviewWay::NameTime);
        const bool read = preview->Read(platform);
        const double previewed = MillisecondsSince(start);
        const std::size_t dated = preview->CountFrom(PreviewSource::FileName);
        start = SteadyClock::now();
        std::vector<Plan> plans = preview->job.ToPlans();
        const std::string top = preview->job.Root();
        double applied = MillisecondsSince(start);
        // OK closes the preview window: its rows are let go on the window's
        // thread while the run goes on, so not timed here.
        preview.reset();
        start = SteadyClock::now();
        const ChangeCommand::Outcome outcome = command.Run(std::move(plans), top);
        applied += MillisecondsSince(start);
        // A second each round, never a name's date, so that every file changes in the next.
        const std::string touch = "find " + ShellQuote(root) + " -type f -print0 | xargs -0 touch -m -d @" +
                                  std::to_string(1672531200 + round);
        start = SteadyClock::now();
        const bool touched = RunShell(touch);
        const double reference = MillisecondsSince(start);
        if (!read || dated != files || outcome.summary != ChangeCommand::Summary::Completed || outcome.done != files ||
            !touched) {
            std::fprintf(stderr, "round %d: %zu of %zu files dated, %zu changed, touch %s\n", round, dated, files,
                         outcome.done, touched ? "ran" : "failed");
            bench::RemoveTree(root);
            return 1;
        }
        std::fprintf(stderr, "round %d: preview %.1f ms, apply %.1f ms, touch %.1f ms\n", round, previewed, applied,
                     reference);
        if (round == 0) {
            continue;  // the cache warmed
        }
        previews.push_back(previewed);
        applies.push_back(applied);
        touches.push_back(reference);
    }
    bench::RemoveTree(root);
    const double preview = Median(previews), apply = Median(applies), touch = Median(touches);
    std::printf("| Preview of the dates in the names of %s files in %s folders, whole tree, in process (%d rounds) | "
                "%.1f ms | find \\| xargs touch -m -d: %.1f ms | %.2f | ≤ 1.1× touch | %s |\n",
                Count(files).c_str(), Count(folders).c_str(), rounds, preview, touch, preview / touch,
                Met(preview <= 1.1 * touch));
    std::printf("| OK on that preview: its plan over %s folders through the change command (same run) | %.1f ms | "
                "find \\| xargs touch -m -d: %.1f ms | %.2f | ≤ 1.1× touch | %s |\n",
                Count(folders).c_str(), apply, touch, apply / touch, Met(apply <= 1.1 * touch));
    return 0;
}

int Capture(const std::string& root, int rounds)
{
    PosixPlatform platform(nullptr, FDC_MEDIA_MODULE);
    const std::string exiv2 = "find " + ShellQuote(root) +
                              " -type f -print0 | xargs -0 -s 2000000 exiv2 -q -K Exif.Photo.DateTimeOriginal pr "
                              ">/dev/null 2>&1";
    std::vector<double> ours, theirs;
    std::size_t files = 0, folders = 0;
    for (int round = 0; round <= rounds; ++round) {
        auto start = SteadyClock::now();
        TreePreview preview(root, PreviewWay::CaptureTime);
        const bool read = preview.Read(platform);
        const double previewed = MillisecondsSince(start);
        files = preview.job.Total();
        folders = preview.job.FolderCount();
        const std::size_t dated = preview.CountFrom(PreviewSource::Capture);
        start = SteadyClock::now();
        // exiv2 exits 253 where a file lacks the key; every photo here has it.
        const bool ran = RunShell(exiv2);
        const double reference = MillisecondsSince(start);
        if (!read || dated != files || files == 0 || !ran) {
            std::fprintf(stderr, "round %d: %zu of %zu photos dated, exiv2 %s\n", round, dated, files,
                         ran ? "ran" : "failed");
            return 1;
        }
        std::fprintf(stderr, "round %d: preview %.1f ms, exiv2 %.1f ms\n", round, previewed, reference);
        if (round == 0) {
            continue;
        }
        ours.push_back(previewed);
        theirs.push_back(reference);
    }
    const double in = Median(ours), reference = Median(theirs);
    std::printf("| Preview of the capture times of %s photos in %s folders, whole tree, in process (%d rounds) | "
                "%.1f ms | find \\| xargs exiv2 -K Exif.Photo.DateTimeOriginal pr: %.1f ms | %.2f | ≤ 0.8× | %s |\n",
                Count(files).c_str(), Count(folders).c_str(), rounds, in, reference, in / reference,
                Met(in <= 0.8 * reference));
    return 0;
}

int Share(const std::string& root, int rounds)
{
    PosixPlatform platform;
    RecordingNotifier notifier;
    InlineCommand command(platform, platform, notifier);
    std::vector<double> runs, floors;
    std::size_t files = 0, folders = 0;
    for (int round = 0; round < rounds; ++round) {
        TreePreview preview(root, PreviewWay::NameTime);
        if (!preview.Read(platform)) {
            std::fprintf(stderr, "the preview failed\n");
            return 1;
        }
        std::vector<std::string> paths;
        for (const Plan& plan : preview.job.ToPlans()) {
            for (std::size_t i = 0; i < plan.Size(); ++i) {
                paths.push_back(plan.files.Folder() + "/" + std::string(plan.files[i]));
            }
        }
        files = paths.size();
        folders = preview.job.FolderCount();
        auto start = SteadyClock::now();
        const ChangeCommand::Outcome outcome = command.Run(preview.job.ToPlans(), preview.job.Root());
        runs.push_back(MillisecondsSince(start));
        if (outcome.summary != ChangeCommand::Summary::Completed || outcome.done != files || files == 0) {
            std::fprintf(stderr, "round %d: %zu of %zu files changed\n", round + 1, outcome.done, files);
            return 1;
        }
        std::vector<int> opened;
        for (const std::string& path : paths) {
            opened.push_back(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
        }
        // A second each round, never a name's date.
        const timespec times[2] = {{0, UTIME_OMIT}, {1672531200 + round, 0}};
        bool set = true;
        start = SteadyClock::now();
        for (const int fd : opened) {
            struct stat readBack {};
            set = set && fd >= 0 && ::futimens(fd, times) == 0 && ::fstat(fd, &readBack) == 0;
        }
        floors.push_back(MillisecondsSince(start));
        for (const int fd : opened) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
        if (!set) {
            std::fprintf(stderr, "round %d: the floor's sets failed\n", round + 1);
            return 1;
        }
        std::fprintf(stderr, "round %d: run %.1f ms, sets alone %.1f ms\n", round + 1, runs.back(), floors.back());
    }
    const double run = Median(runs), floor = Median(floors);
    std::printf("| OK on the names' preview of a tree of %s files in %s folders on a 5 ms share, in process (%d "
                "rounds) | %.1f ms | the same sets and read-backs alone, one after another: %.1f ms | %.2f | ≤ 1.15× "
                "| %s |\n",
                Count(files).c_str(), Count(folders).c_str(), rounds, run, floor, run / floor,
                Met(run <= 1.15 * floor));
    return 0;
}

// One program's preview and plan over root, kept to the end: the peak is
// the one the parent reads.
int PeakOnce(const std::string& root)
{
    PosixPlatform platform;
    TreePreview preview(root, PreviewWay::NameTime);
    if (!preview.Read(platform)) {
        return 1;
    }
    const std::vector<Plan> plans = preview.job.ToPlans();
    const std::vector<std::string> paths = preview.job.FolderPaths();
    std::size_t files = 0;
    for (const Plan& plan : plans) {
        files += plan.Size();
    }
    return files == preview.job.Total() && !paths.empty() ? 0 : 1;
}

// The peak resident size of the program run as `peak ROOT`, in MiB; negative when it failed.
double PeakOf(const std::string& root)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl("/proc/self/exe", "bench_tree_preview", "peak", root.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB
}

int Memory(int rounds)
{
    struct Shape {
        const char* what;
        std::size_t chains, depth;
        std::string root;
        std::vector<double> peaks;
    };
    // The first three hold 100,000 files; the last, a tenth of them, tells
    // what a file costs.
    std::vector<Shape> shapes{{"1,000 folders side by side", 1000, 1, {}, {}},
                              {"1,000 folders, 100 chains 10 deep", 100, 10, {}, {}},
                              {"1,000 folders, 5 chains 200 deep", 5, 200, {}, {}},
                              {"100 folders side by side", 100, 1, {}, {}}};
    constexpr std::size_t kFilesEach = 100;
    int failed = 0;
    for (Shape& shape : shapes) {
        shape.root = bench::MakeTempFolder("fdc-tree-rss");
        if (shape.root.empty() || !MakeTree(shape.root, shape.chains, shape.depth, kFilesEach)) {
            std::fprintf(stderr, "cannot make the tree in %s\n", shape.root.c_str());
            failed = 1;
        }
    }
    for (int round = 0; round < rounds && failed == 0; ++round) {
        for (Shape& shape : shapes) {
            const double peak = PeakOf(shape.root);
            if (peak < 0) {
                std::fprintf(stderr, "the preview of %s failed\n", shape.what);
                failed = 1;
                break;
            }
            shape.peaks.push_back(peak);
            std::fprintf(stderr, "round %d: %s: %.1f MiB\n", round + 1, shape.what, peak);
        }
    }
    for (const Shape& shape : shapes) {
        bench::RemoveTree(shape.root);
    }
    if (failed != 0) {
        return failed;
    }
    const double flat = Median(shapes.front().peaks);
    std::printf("| Peak RSS, preview and plan of 100,000 files in %s (%d rounds) | %.1f MiB | — | — | (for "
                "reference) | yes |\n",
                shapes.front().what, rounds, flat);
    for (std::size_t i = 1; i + 1 < shapes.size(); ++i) {
        const double deep = Median(shapes[i].peaks);
        std::printf("| Peak RSS, preview and plan of 100,000 files in %s (same run) | %.1f MiB | the same files side "
                    "by side: %.1f MiB | %.2f | ≤ 1.1× (grows with files, not depth) | %s |\n",
                    shapes[i].what, deep, flat, deep / flat, Met(deep <= 1.1 * flat));
    }
    const double tenth = Median(shapes.back().peaks);
    std::printf("| Peak RSS, preview and plan of 10,000 files in %s (same run) | %.1f MiB | — | — | (for reference: "
                "%.0f B a file above it at 100,000) | yes |\n",
                shapes.back().what, tenth, (flat - tenth) * 1024 * 1024 / 90000);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    const auto number = [&](int at, long fallback) { return argc > at ? std::atol(argv[at]) : fallback; };
    if (mode == "names") {
        return Names(static_cast<std::size_t>(number(2, 1000)), static_cast<std::size_t>(number(3, 100)),
                     static_cast<int>(number(4, 5)));
    }
    if (mode == "capture" && argc > 2) {
        return Capture(argv[2], static_cast<int>(number(3, 5)));
    }
    if (mode == "memory") {
        return Memory(static_cast<int>(number(2, 3)));
    }
    if (mode == "make" && argc > 4) {
        return MakeTree(argv[2], static_cast<std::size_t>(number(3, 10)), 1, static_cast<std::size_t>(number(4, 100)))
                   ? 0
                   : 1;
    }
    if (mode == "share" && argc > 2) {
        return Share(argv[2], static_cast<int>(number(3, 3)));
    }
    if (mode == "peak" && argc > 2) {
        return PeakOnce(argv[2]);
    }
    std::fprintf(stderr, "usage: bench_tree_preview names [FOLDERS] [FILES_A_FOLDER] [ROUNDS]\n"
                         "       bench_tree_preview capture FOLDER [ROUNDS]\n"
                         "       bench_tree_preview memory [ROUNDS]\n"
                         "       bench_tree_preview make ROOT FOLDERS FILES_A_FOLDER\n"
                         "       bench_tree_preview share ROOT [ROUNDS]\n");
    return 2;
}

// Times the change run and its restore on the files of one folder against
// GNU touch on the same files, alternately, in one run:
//
//   usage: bench_change_run FOLDER [ROUNDS]
//
// Each round changes every regular file of FOLDER (in name order) with the
// run the window uses, takes the change back with the run Ctrl+Z uses, then
// sets the files with `find FOLDER -type f -print0 | xargs -0 touch -m -d`.
// Prints one Markdown row each for the change and the restore, medians of
// ROUNDS (default 3), and the ratio to touch.
#include "bench/BenchSupport.h"
#include "core/dates/PackedFileDate.h"
#include "core/plans/PlanJob.h"
#include "platform/PosixPlatform.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <vector>

namespace {

using bench::Median;
using bench::MillisecondsSince;
using bench::SteadyClock;
using bench::Unstopped;

using bench::RegularFiles;

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_change_run FOLDER [ROUNDS]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    PosixPlatform platform;
    Unstopped observer;

    FileSet files(folder);
    for (const std::string& name : RegularFiles(folder)) {
        files.Add(name, false);
    }
    const std::size_t count = files.Size();
    // The job the window runs, on this thread, as a test's exec() would.
    const auto run = [&](Plan plan) {
        PlanJob job(std::make_shared<const Plan>(std::move(plan)));
        job.Exec(platform, observer);
        return job.TakeResult();
    };
    std::vector<double> changes, restores, touches;
    for (int round = 0; round < rounds; ++round) {
        // A different even second each round, so that every file really changes.
        const int second = 2 * (round % 30);
        const std::optional<FileTime> time =
            platform.LocalDateToTime(*PackFileDate({2024, 5, 6, 12, 34, second, 0}, kLastSettableYear));
        auto start = SteadyClock::now();
        const RunResult change = run(Plan::SetAll(files, time, kPackedSecondStepNs));
        changes.push_back(MillisecondsSince(start));
        if (change.failure || change.done != count) {
            std::fprintf(stderr, "the change failed after %zu files: %s\n", change.done,
                         change.failure ? change.failure->message.c_str() : "stopped");
            return 1;
        }
        start = SteadyClock::now();
        const RunResult restore = run(Plan::Restore(change.undo));
        restores.push_back(MillisecondsSince(start));
        if (!restore.undo.Empty() || !restore.changedSince.empty() || restore.newTimes.Size() != change.undo.Size()) {
            std::fprintf(stderr, "the restore left %zu files\n", restore.undo.Size() + restore.changedSince.size());
            return 1;
        }
        const std::string command =
            "find " + ShellQuote(folder) +
            " -maxdepth 1 -type f -print0 | xargs -0 touch -m -d '2024-05-07 12:34:" + std::to_string(10 + second / 2) +
            "'";
        start = SteadyClock::now();
        const bool touched = bench::RunShell(command);
        touches.push_back(MillisecondsSince(start));
        if (!touched) {
            std::fprintf(stderr, "touch failed\n");
            return 1;
        }
        std::fprintf(stderr, "round %d: change %.1f ms, restore %.1f ms, touch %.1f ms\n", round + 1, changes.back(),
                     restores.back(), touches.back());
    }
    const double change = Median(changes), restore = Median(restores), touch = Median(touches);
    std::printf("| Change the date of %zu files (%s) | %.1f ms | find | xargs touch -m -d: %.1f ms | %.2f |\n", count,
                folder.c_str(), change, touch, change / touch);
    std::printf("| Ctrl+Z on %zu files (%s) | %.1f ms | find | xargs touch -m -d: %.1f ms | %.2f |\n", count,
                folder.c_str(), restore, touch, restore / touch);
    return 0;
}

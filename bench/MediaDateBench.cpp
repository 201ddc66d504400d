// Times the preview the window runs over every regular file of one folder,
// reading their capture times in process, against one `exiv2 -K
// Exif.Photo.DateTimeOriginal pr` process over the same files, alternately,
// in one run:
//
//   usage: bench_media_date FOLDER [ROUNDS]
//
// Each file is opened as a run opens it (only a regular file, read-only) and
// read with the platform's reader. Prints one Markdown row, medians of ROUNDS
// (default 3), and the ratio to exiv2.
#include "bench/BenchSupport.h"
#include "core/plans/PreviewJob.h"
#include "core/plans/PreviewRowSink.h"
#include "platform/PosixPlatform.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <span>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using bench::Median;
using bench::MillisecondsSince;
using bench::SteadyClock;
using bench::Unstopped;

using bench::RegularFiles;

// The preview the window runs, on this thread and its own: the count of
// files that gave a capture time.
std::size_t ReadAll(PosixPlatform& platform, const std::string& folder, const std::vector<std::string>& names)
{
    Selection selection{FileSet(folder)};
    for (const std::string& name : names) {
        selection.files.Add(name, false);
    }
    // Counts the rows as the reading thread is told of them.
    struct Counter final : PreviewRowSink {
        std::size_t dated = 0;
        void RowsRead(std::span<const PreviewRow> rows) override
        {
            for (const PreviewRow& row : rows) {
                dated += row.source == PreviewSource::Capture ? 1 : 0;
            }
        }
    } counter;
    PreviewJob job(std::move(selection), PreviewWay::CaptureTime);
    Unstopped observer;
    job.Exec(platform, observer, counter);
    return counter.dated;
}

// exiv2 over all the files as one process, its output thrown away.
bool RunExiv2(const std::string& folder, const std::vector<std::string>& names)
{
    std::vector<std::string> arguments{"exiv2", "-q", "-K", "Exif.Photo.DateTimeOriginal", "pr"};
    for (const std::string& name : names) {
        arguments.push_back(folder + "/" + name);
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execvp("exiv2", argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) != 127;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_media_date FOLDER [ROUNDS]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    PosixPlatform platform(nullptr, FDC_MEDIA_MODULE);
    const std::vector<std::string> names = RegularFiles(folder);

    std::vector<double> ours, exiv2;
    for (int round = 0; round < rounds; ++round) {
        auto start = SteadyClock::now();
        const std::size_t dated = ReadAll(platform, folder, names);
        ours.push_back(MillisecondsSince(start));
        if (dated != names.size()) {
            std::fprintf(stderr, "only %zu of %zu files gave a capture time\n", dated, names.size());
            return 1;
        }
        start = SteadyClock::now();
        if (!RunExiv2(folder, names)) {
            std::fprintf(stderr, "exiv2 could not be run\n");
            return 1;
        }
        exiv2.push_back(MillisecondsSince(start));
        std::fprintf(stderr, "round %d: in process %.1f ms, exiv2 %.1f ms\n", round + 1, ours.back(), exiv2.back());
    }
    const double in = Median(ours), reference = Median(exiv2);
    std::printf("| Preview of the capture times of %zu photos, in process | %.1f ms | exiv2 -K "
                "Exif.Photo.DateTimeOriginal pr: %.1f ms | %.2f |\n",
                names.size(), in, reference, in / reference);
    return 0;
}

// Times reading the capture time of every regular file of one folder in
// process, on THREADS threads (default 2), against one `exiv2 -K
// Exif.Photo.DateTimeOriginal pr` process over the same files, alternately,
// in one run:
//
//   usage: bench_media_date FOLDER [ROUNDS] [THREADS]
//
// Each file is opened as a run opens it (only a regular file, read-only) and
// read with ReadMediaDate. Prints one Markdown row, medians of ROUNDS
// (default 3), and the ratio to exiv2.
#include "platform/MediaDateReader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

double MillisecondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<std::string> RegularFiles(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_type == DT_REG) {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Reads every file on `threads` threads, each taking the next file in turn;
// the count of files that gave a time.
std::size_t ReadAll(const std::string& folder, const std::vector<std::string>& names, unsigned threads)
{
    const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> dated{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (std::size_t i = next++; i < names.size(); i = next++) {
                const int fd = ::openat(directory, names[i].c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
                if (fd < 0) {
                    continue;
                }
                if (ReadMediaDate(fd).time) {
                    ++dated;
                }
                ::close(fd);
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    ::close(directory);
    return dated;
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
        std::fprintf(stderr, "usage: bench_media_date FOLDER [ROUNDS] [THREADS]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const unsigned threads = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 2;
    InitializeMediaDateReaders();
    const std::vector<std::string> names = RegularFiles(folder);

    std::vector<double> ours, exiv2;
    for (int round = 0; round < rounds; ++round) {
        auto start = SteadyClock::now();
        const std::size_t dated = ReadAll(folder, names, threads);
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
    std::printf("| Capture times of %zu photos, in process on %u threads | %.1f ms | exiv2 -K "
                "Exif.Photo.DateTimeOriginal pr: %.1f ms | %.2f |\n",
                names.size(), threads, in, reference, in / reference);
    return 0;
}

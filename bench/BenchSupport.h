#pragma once

// What every benchmark here needs: wall time, medians of rounds, a folder's
// regular files in name order, a run nobody stops, and the generated files
// it runs on.
#include "core/plans/RunObserver.h"
#include "tests/support/Shell.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench {

using SteadyClock = std::chrono::steady_clock;

inline double MillisecondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// Sorts its own copy, so the caller's order stays. values must not be empty. An even count
// averages the middle two: 4, 1, 3, 2 gives 2.5.
inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline std::vector<std::string> RegularFiles(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        // A folder that cannot be opened gives the same result as an empty one.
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

// Runs a command through the shell; whether it ran and exited 0.
inline bool RunShell(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A table's Met column.
inline const char* Met(bool met)
{
    return met ? "yes" : "**no**";
}

// A new empty folder on the temporary folder's volume; empty when it
// cannot be made.
inline std::string MakeTempFolder(const std::string& prefix)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

// Makes count empty files in folder, the i-th named name(i).
template <class Name> bool MakeEmptyFiles(const std::string& folder, std::size_t count, Name name)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::string path = folder + "/" + name(i);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            return false;
        }
        ::close(fd);
    }
    return true;
}

// Removes what MakeTempFolder made, with all below it.
inline void RemoveTree(const std::string& folder)
{
    if (!folder.empty()) {
        std::system(("rm -rf " + ShellQuote(folder)).c_str());
    }
}

class Unstopped final : public RunObserver {
public:
    void Advance(std::size_t, std::size_t, std::string_view) override {}
    bool ShouldStop() override { return false; }
};

}  // namespace bench

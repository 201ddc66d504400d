/*
 * Header-only helpers for timing, summarising and feeding a benchmark run. Times come from a
 * steady clock, so setting the system time cannot distort a duration.
 */
#pragma once

// What every benchmark here needs: wall time, medians of rounds, a folder's
// regular files in name order, and a run nobody stops.
#include "core/plans/RunObserver.h"

#include <algorithm>
#include <chrono>
#include <dirent.h>
#include <string>
#include <string_view>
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

class Unstopped final : public RunObserver {
public:
    void Advance(std::size_t, std::size_t, std::string_view) override {}
    bool ShouldStop() override { return false; }
};

}  // namespace bench

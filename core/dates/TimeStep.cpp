/*
 * Judges whether a time read back from a volume is the requested time rounded to a plausible step.
 * StepKeeping tries the known steps on a single pair of times; LearnedSteps holds its answer
 * against bounds gathered per device, which narrow as more times are seen.
 */
#include "core/dates/TimeStep.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::int64_t kBillion = 1'000'000'000;
// Ascending, each dividing the next; the searches below rely on both.
constexpr std::array<std::int64_t, 7> kSteps{1, 100, 1'000, 1'000'000, 10'000'000, kBillion, 2 * kBillion};

// The next step up from a time on a step; nothing past the last second.
std::optional<FileTime> StepUp(const FileTime& down, std::int64_t stepNs)
{
    FileTime up = down;
    std::int64_t nanoseconds = down.nanoseconds + stepNs % kBillion;
    std::int64_t carry = stepNs / kBillion;
    // From .990 s, a 10 ms step reaches a full second, which is carried over.
    if (nanoseconds >= kBillion) {
        nanoseconds -= kBillion;
        ++carry;
    }
    if (__builtin_add_overflow(down.seconds, carry, &up.seconds)) {
        return std::nullopt;
    }
    up.nanoseconds = static_cast<std::int32_t>(nanoseconds);
    return up;
}

}  // namespace

FileTime RoundedDown(const FileTime& time, std::int64_t stepNs)
{
    if (stepNs < kBillion) {
        return {time.seconds, static_cast<std::int32_t>(time.nanoseconds - time.nanoseconds % stepNs)};
    }
    const std::int64_t seconds = stepNs / kBillion;
    std::int64_t rest = time.seconds % seconds;
    // The remainder of a negative number is negative in C++: -3 s with a 2 s step gives -1, made
    // 1, so the result is -4 and not -2.
    if (rest < 0) {
        rest += seconds;
    }
    return {time.seconds - rest, 0};
}

std::optional<std::int64_t> StepKeeping(const FileTime& wanted, const FileTime& kept)
{
    for (const std::int64_t step : kSteps) {
        // A time already on the step must come back unchanged, so stepping up is tried only for
        // one off it.
        const FileTime down = RoundedDown(wanted, step);
        // Rounded to nearest is one of the two.
        if (kept == down || (down != wanted && kept == StepUp(down, step))) {
            return step;
        }
    }
    return std::nullopt;
}

void LearnedSteps::Saw(std::uint64_t device, const FileTime& time)
{
    std::int64_t grid = 1;
    for (const std::int64_t step : kSteps) {
        if (RoundedDown(time, step) == time) {
            // The last match is the coarsest grid: a time ending in .5 s gives 10 ms.
            grid = step;
        }
    }
    Bounds& bounds = steps_[device];
    bounds.most = bounds.most == 0 ? grid : std::min(bounds.most, grid);
}

bool LearnedSteps::Kept(std::uint64_t device, const FileTime& wanted, const FileTime& kept)
{
    const std::optional<std::int64_t> step = StepKeeping(wanted, kept);
    if (!step) {
        return false;
    }
    // Every step lies on the grid of every finer one.
    Bounds& bounds = steps_[device];
    // Once a time ending in .5 s was seen, a read-back that needs a 1 s step is refused. A refusal
    // leaves the bounds as they were.
    if ((bounds.most != 0 && *step > bounds.most) || RoundedDown(kept, bounds.least) != kept) {
        return false;
    }
    bounds.least = std::max(bounds.least, *step);
    return true;
}

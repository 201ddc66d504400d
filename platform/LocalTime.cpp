#include "platform/LocalTime.h"

#include "core/dates/Calendar.h"

#include <algorithm>
#include <cstddef>
#include <ctime>
#include <limits>

namespace {

// No zone is a day away from UTC, so every instant that reads as a civil
// time lies within a day of that civil time read as UTC.
constexpr std::int64_t kDay = 86'400;
// Further out than any offset: the clocks read before the civil time at the
// start and after it at the end.
constexpr std::int64_t kSearchReach = 30 * 3'600;
// The offsets tried for one civil time: the ones a day before and after, and
// those their instants lead to (a zone changes its offset a few times a year).
constexpr std::size_t kMostOffsets = 6;

// The C library's reading of an instant in the zone: the one place the
// program asks it.
std::optional<std::tm> LocalFieldsAt(std::int64_t seconds)
{
    const auto value = static_cast<time_t>(seconds);
    std::tm local{};
    if (::localtime_r(&value, &local) == nullptr) {
        return std::nullopt;
    }
    return local;
}

// The zone's offset east of UTC at an instant, in seconds.
std::optional<std::int64_t> OffsetAt(std::int64_t seconds)
{
    const std::optional<std::tm> local = LocalFieldsAt(seconds);
    return local ? std::optional<std::int64_t>(local->tm_gmtoff) : std::nullopt;
}

// What the clocks read at an instant, as seconds of a civil time read as UTC.
std::optional<std::int64_t> ReadingAt(std::int64_t seconds)
{
    const std::optional<std::int64_t> offset = OffsetAt(seconds);
    return offset ? std::optional<std::int64_t>(seconds + *offset) : std::nullopt;
}

// A reading the clocks skip: the instant with the offset in force before the
// skip, found where the readings jump over it.
std::optional<std::int64_t> SkippedReading(std::int64_t wall)
{
    std::int64_t early = wall - kSearchReach;
    std::int64_t late = wall + kSearchReach;
    const std::optional<std::int64_t> first = ReadingAt(early);
    const std::optional<std::int64_t> last = ReadingAt(late);
    if (!first || !last || *first >= wall || *last <= wall) {
        return std::nullopt;
    }
    // The clocks read below wall at early and at least wall at late.
    while (late - early > 1) {
        const std::int64_t middle = early + (late - early) / 2;
        const std::optional<std::int64_t> reading = ReadingAt(middle);
        if (!reading) {
            return std::nullopt;
        }
        (*reading < wall ? early : late) = middle;
    }
    if (ReadingAt(late) == wall) {
        return late;
    }
    const std::optional<std::int64_t> before = OffsetAt(early);
    return before ? std::optional<std::int64_t>(wall - *before) : std::nullopt;
}

}  // namespace

std::optional<std::int64_t> LocalCivilToInstant(const DateTime& civil)
{
    if (!IsValidDate(civil.year, civil.month, civil.day) || civil.hour < 0 || civil.hour > 23 || civil.minute < 0 ||
        civil.minute > 59 || civil.second < 0 || civil.second > 59) {
        return std::nullopt;
    }
    // Found from the zone's offsets at fixed instants only, never from what
    // an earlier conversion left behind (mktime's guess of summer time would
    // pick either instant of an autumn hour, by the call before).
    const std::int64_t wall = UtcSecondsOf(civil.year, civil.month, civil.day, civil.hour, civil.minute, civil.second);
    std::int64_t offsets[kMostOffsets];
    std::size_t count = 0;
    const auto tryLater = [&](std::int64_t offset) {
        if (count < kMostOffsets && std::find(offsets, offsets + count, offset) == offsets + count) {
            offsets[count++] = offset;
        }
    };
    for (const std::int64_t around : {wall - kDay, wall + kDay}) {
        const std::optional<std::int64_t> offset = OffsetAt(around);
        if (!offset) {
            return std::nullopt;
        }
        tryLater(*offset);
    }
    // An offset gives an instant that reads as the civil time when the zone
    // has that very offset there.
    std::optional<std::int64_t> earliest;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t instant = wall - offsets[i];
        const std::optional<std::int64_t> actual = OffsetAt(instant);
        if (!actual) {
            return std::nullopt;
        }
        if (*actual == offsets[i]) {
            earliest = earliest ? std::min(*earliest, instant) : instant;
        } else {
            tryLater(*actual);
        }
    }
    return earliest ? earliest : SkippedReading(wall);
}

std::optional<DateTime> InstantToLocalCivil(std::int64_t seconds)
{
    const std::optional<std::tm> local = LocalFieldsAt(seconds);
    // The year itself must fit too: the C library only checks tm_year.
    if (!local || local->tm_year > std::numeric_limits<int>::max() - 1900) {
        return std::nullopt;
    }
    return DateTime{local->tm_year + 1900, local->tm_mon + 1, local->tm_mday,
                    local->tm_hour,        local->tm_min,     local->tm_sec > 59 ? 59 : local->tm_sec};
}

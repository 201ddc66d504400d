#pragma once

#include "core/dates/DateTime.h"
#include "core/dates/FileTime.h"

#include <cstdint>
#include <functional>
#include <optional>

// Which clock a recorded time was read from.
enum class RecordedZone {
    Local,   // the system's zone, with its summer time rules
    Utc,     // universal time
    Offset,  // a fixed offset from universal time (offsetMinutes)
};

// The offsets the world's clocks use lie within ±14:00.
inline constexpr int kLargestOffsetMinutes = 14 * 60;

// A time a file records about itself: a photo's or a video's capture time,
// or the date in its name. Kept as the source wrote it, so that the zone is
// applied once, when it becomes an instant.
struct RecordedTime {
    DateTime civil;                // to the second: its millisecond stays 0
    std::int32_t nanoseconds = 0;  // 0..999,999,999
    // False for a date alone (IMG-20240203-WA0001): the time of day is not
    // known, and the fields hour..nanoseconds are 0.
    bool hasTimeOfDay = true;
    RecordedZone zone = RecordedZone::Local;
    int offsetMinutes = 0;  // east of UTC; only with RecordedZone::Offset

    friend bool operator==(const RecordedTime&, const RecordedTime&) = default;
};

// True for a real date and time from 1970 to 9999 (no second 60), in range
// nanoseconds, an offset within ±14:00 where there is one, and no time of
// day where there is none.
bool IsValidRecordedTime(const RecordedTime& time);

// The instant of a local civil time, exactly to the second, as the system's
// zone rules give it; nothing where the system has none. Converting local
// time is the platform's (platform/LocalTime.h); tests pass their own.
using LocalToInstant = std::function<std::optional<std::int64_t>(const DateTime&)>;

// The instant a recorded time stands for. Nothing for an invalid time, for a
// date without a time of day (give it one with WithTimeOfDay first), and for
// an instant before 1970-01-01 00:00:00 UTC. The local conversion is only
// asked for RecordedZone::Local.
std::optional<FileTime> RecordedInstant(const RecordedTime& time, const LocalToInstant& localToInstant);

// The same date at the given time of day (for a name that has a date only:
// the file keeps its own time of day).
RecordedTime WithTimeOfDay(RecordedTime date, int hour, int minute, int second, std::int32_t nanoseconds);

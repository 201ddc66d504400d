/*
 * Checks recorded times and turns them into instants in UTC seconds. RecordedInstant validates
 * first, so the calendar arithmetic only sees fields in range, then applies the zone in one of
 * three ways. A date alone has to pass through WithTimeOfDay before it can become an instant.
 */
#include "core/media/RecordedTime.h"

#include "core/dates/Calendar.h"

namespace {

constexpr int kFirstYear = 1970;
constexpr int kLastYear = 9999;

bool IsValidTimeOfDay(const DateTime& civil)
{
    return civil.hour >= 0 && civil.hour <= 23 && civil.minute >= 0 && civil.minute <= 59 && civil.second >= 0 &&
           civil.second <= 59;
}

// Seconds since the epoch of a civil time read as UTC; the fields are valid.
std::int64_t UtcSeconds(const DateTime& civil)
{
    return UtcSecondsOf(civil.year, civil.month, civil.day, civil.hour, civil.minute, civil.second);
}

}  // namespace

bool IsValidRecordedTime(const RecordedTime& time)
{
    const DateTime& civil = time.civil;
    if (civil.year < kFirstYear || civil.year > kLastYear || !IsValidDate(civil.year, civil.month, civil.day) ||
        !IsValidTimeOfDay(civil) || time.nanoseconds < 0 || time.nanoseconds > 999'999'999) {
        return false;
    }
    // A date alone must carry zeros, so that two equal dates also compare equal field by field.
    if (!time.hasTimeOfDay && (civil.hour != 0 || civil.minute != 0 || civil.second != 0 || time.nanoseconds != 0)) {
        return false;
    }
    // Likewise, a leftover offset under Local or Utc is refused rather than ignored.
    if (time.zone != RecordedZone::Offset) {
        return time.offsetMinutes == 0;
    }
    return time.offsetMinutes >= -kLargestOffsetMinutes && time.offsetMinutes <= kLargestOffsetMinutes;
}

std::optional<FileTime> RecordedInstant(const RecordedTime& time, const LocalToInstant& localToInstant)
{
    if (!IsValidRecordedTime(time) || !time.hasTimeOfDay) {
        return std::nullopt;
    }
    std::int64_t seconds = 0;
    switch (time.zone) {
    case RecordedZone::Utc:
        seconds = UtcSeconds(time.civil);
        break;
    case RecordedZone::Offset:
        // The offset counts east of UTC, so it is subtracted: 12:00 at +02:00 (120 minutes) loses
        // 7200 seconds and becomes 10:00 UTC.
        seconds = UtcSeconds(time.civil) - std::int64_t{time.offsetMinutes} * 60;
        break;
    case RecordedZone::Local: {
        // Calling an empty std::function would throw.
        if (!localToInstant) {
            return std::nullopt;
        }
        const std::optional<std::int64_t> local = localToInstant(time.civil);
        if (!local) {
            return std::nullopt;
        }
        seconds = *local;
        break;
    }
    }
    // A valid civil time can still fall before the epoch: 1970-01-01 00:30 at +01:00 is -1800.
    if (seconds < 0) {
        return std::nullopt;
    }
    return FileTime{seconds, time.nanoseconds};
}

// Nothing is checked here: an hour of 25 is stored as given, and RecordedInstant then returns
// nothing. Zone and offset are kept.
RecordedTime WithTimeOfDay(RecordedTime date, int hour, int minute, int second, std::int32_t nanoseconds)
{
    date.civil.hour = hour;
    date.civil.minute = minute;
    date.civil.second = second;
    date.nanoseconds = nanoseconds;
    date.hasTimeOfDay = true;
    return date;
}

/*
 * Checks how a recorded civil time, with its zone, offset and nanoseconds, becomes a UTC instant.
 * Time builds the input, RecordedInstant converts it, and FakeLocal takes the place of the
 * machine's time zone, so the results do not depend on where the tests run. The same moment,
 * 1706963696, is reached from several zones, while impossible fields, dates without a time of day
 * and moments before 1970 must give no instant.
 */
#include "core/media/RecordedTime.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

RecordedTime Time(DateTime civil, RecordedZone zone = RecordedZone::Utc, int offsetMinutes = 0,
                  std::int32_t nanoseconds = 0)
{
    RecordedTime time;
    time.civil = civil;
    time.zone = zone;
    time.offsetMinutes = offsetMinutes;
    time.nanoseconds = nanoseconds;
    return time;
}

// Local time here is a fixed UTC+01:00, to see that the callback is used
// for local times and only for them.
std::optional<std::int64_t> FakeLocal(const DateTime& civil)
{
    // The fields are read as if they were UTC and then moved back one hour: 13:34:56 gives
    // 1706967296, less 3600 is 1706963696. The null callback is enough because a UTC time does not
    // need one.
    const auto utc = RecordedInstant(Time(civil), nullptr);
    return utc ? std::optional<std::int64_t>(utc->seconds - 3600) : std::nullopt;
}

// Instants checked against `date -u -d ... +%s`.
TEST(RecordedTime, InstantsAreExact)
{
    // The offset is subtracted from the civil time, which may cross a date: 02:34:56 on 4 February
    // at +14:00 and 07:04:56 on 3 February at -05:30 are both 12:34:56 UTC on the 3rd.
    const std::tuple<RecordedTime, std::int64_t, std::int32_t> cases[] = {
        {Time({1970, 1, 1, 0, 0, 0}), 0, 0},
        {Time({2024, 2, 3, 12, 34, 56}, RecordedZone::Utc, 0, 789'000'000), 1706963696, 789'000'000},
        {Time({2024, 2, 29, 23, 59, 59}), 1709251199, 0},
        {Time({2024, 2, 3, 21, 34, 56}, RecordedZone::Offset, 9 * 60), 1706963696, 0},
        {Time({2024, 2, 3, 7, 4, 56}, RecordedZone::Offset, -(5 * 60 + 30)), 1706963696, 0},
        {Time({2024, 2, 4, 2, 34, 56}, RecordedZone::Offset, 14 * 60), 1706963696, 0},
        {Time({2024, 2, 3, 13, 34, 56}, RecordedZone::Local, 0, 1), 1706963696, 1},
        {Time({9999, 12, 31, 23, 59, 59}), 253402300799, 0},
    };
    for (const auto& [time, seconds, nanoseconds] : cases) {
        const std::optional<FileTime> instant = RecordedInstant(time, FakeLocal);
        ASSERT_TRUE(instant) << time.civil.year << '-' << time.civil.month << '-' << time.civil.day;
        EXPECT_EQ(*instant, (FileTime{seconds, nanoseconds}));
    }
}

TEST(RecordedTime, WhatIsNoRealTimeHasNoInstant)
{
    // Without a time of day the clock fields must be zero: this one is valid yet has no instant,
    // while the next, with hour 12, is not even valid.
    RecordedTime dateOnly = Time({2024, 2, 3, 0, 0, 0});
    dateOnly.hasTimeOfDay = false;
    RecordedTime dateOnlyWithHours = Time({2024, 2, 3, 12, 0, 0});
    dateOnlyWithHours.hasTimeOfDay = false;
    const RecordedTime cases[] = {
        Time({2024, 2, 30, 12, 0, 0}),
        Time({2023, 2, 29, 12, 0, 0}),
        Time({0, 0, 0, 0, 0, 0}),
        Time({1969, 12, 31, 23, 59, 59}),
        Time({10000, 1, 1, 0, 0, 0}),
        Time({2024, 2, 3, 24, 0, 0}),
        Time({2024, 2, 3, 12, 60, 0}),
        Time({2024, 2, 3, 12, 0, 60}),
        Time({2024, 2, 3, 12, 0, -1}),
        Time({2024, 2, 3, 12, 0, 0}, RecordedZone::Utc, 0, 1'000'000'000),
        Time({2024, 2, 3, 12, 0, 0}, RecordedZone::Utc, 0, -1),
        Time({2024, 2, 3, 12, 0, 0}, RecordedZone::Offset, 99 * 60),
        Time({2024, 2, 3, 12, 0, 0}, RecordedZone::Offset, -(14 * 60 + 1)),
        Time({2024, 2, 3, 12, 0, 0}, RecordedZone::Utc, 60),
        dateOnlyWithHours,
        // Valid fields, but before the epoch once the offset is applied.
        Time({1970, 1, 1, 8, 59, 59}, RecordedZone::Offset, 9 * 60),
    };
    for (const RecordedTime& time : cases) {
        EXPECT_FALSE(RecordedInstant(time, FakeLocal))
            << time.civil.year << '-' << time.civil.month << '-' << time.civil.day << ' ' << time.civil.hour << ':'
            << time.civil.minute << ':' << time.civil.second << '.' << time.nanoseconds << " offset "
            << time.offsetMinutes;
    }
    EXPECT_TRUE(IsValidRecordedTime(dateOnly));
    EXPECT_FALSE(RecordedInstant(dateOnly, FakeLocal));
    EXPECT_FALSE(IsValidRecordedTime(dateOnlyWithHours));
}

TEST(RecordedTime, LocalTimeIsTheCallbacksAndNothingWithoutOne)
{
    const RecordedTime local = Time({2024, 2, 3, 13, 34, 56}, RecordedZone::Local);
    EXPECT_FALSE(RecordedInstant(local, nullptr));
    // A callback may also answer that a local time has no instant, and that empty answer is passed
    // on.
    EXPECT_FALSE(RecordedInstant(local, [](const DateTime&) { return std::optional<std::int64_t>(); }));
    bool asked = false;
    const auto spy = [&asked](const DateTime&) {
        asked = true;
        return std::optional<std::int64_t>(0);
    };
    EXPECT_TRUE(RecordedInstant(Time({2024, 2, 3, 13, 34, 56}), spy));
    EXPECT_FALSE(asked);
}

TEST(RecordedTime, ADateAloneTakesTheTimeOfDayItIsGiven)
{
    RecordedTime date = Time({2024, 2, 3, 0, 0, 0}, RecordedZone::Local);
    date.hasTimeOfDay = false;
    // The zone survives the call: 13:34:56 is still local, so FakeLocal takes off its hour. The
    // result must also count as having a time of day, or it would have no instant.
    const RecordedTime timed = WithTimeOfDay(date, 13, 34, 56, 123);
    EXPECT_EQ(timed.civil, (DateTime{2024, 2, 3, 13, 34, 56}));
    EXPECT_EQ(RecordedInstant(timed, FakeLocal), (FileTime{1706963696, 123}));
}

}  // namespace

#pragma once

#include <chrono>
#include <cstdint>

// Dates of the proleptic Gregorian calendar, as the standard library keeps them.

struct CivilDate {
    int year;
    int month;  // 1..12
    int day;    // 1..31
};

// True when the day exists in that month of that year (years -32767..32767).
constexpr bool IsValidDate(int year, int month, int day)
{
    // Checked before converting: the standard types keep a month or day in
    // one byte and would wrap a value out of range.
    if (year < -32767 || year > 32767 || month < 1 || month > 12 || day < 1 || day > 31) {
        return false;
    }
    return std::chrono::year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                       std::chrono::day{static_cast<unsigned>(day)}}
        .ok();
}

// The seconds since 1970-01-01 00:00:00 of a civil time read as universal
// time; the date is valid (IsValidDate), the time of day within 00:00:00..23:59:59.
constexpr std::int64_t UtcSecondsOf(int year, int month, int day, int hour, int minute, int second)
{
    const std::chrono::sys_days date = std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                                       std::chrono::day{static_cast<unsigned>(day)};
    return std::int64_t{date.time_since_epoch().count()} * 86400 + hour * 3600 + minute * 60 + second;
}

static_assert(UtcSecondsOf(1970, 1, 1, 0, 0, 0) == 0 && UtcSecondsOf(1969, 12, 31, 23, 59, 59) == -1);
static_assert(UtcSecondsOf(2024, 2, 3, 12, 34, 56) == 1706963696 && UtcSecondsOf(2000, 3, 1, 0, 0, 0) == 951868800);

static_assert(IsValidDate(2024, 2, 29) && !IsValidDate(2023, 2, 29) && !IsValidDate(2100, 2, 29));
static_assert(IsValidDate(2000, 2, 29) && !IsValidDate(2024, 4, 31) && !IsValidDate(2024, 13, 1));
static_assert(!IsValidDate(2024, 269, 1) && !IsValidDate(2024, 1, 257) && !IsValidDate(2024, -11, 1));

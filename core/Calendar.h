#pragma once

#include <chrono>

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

static_assert(IsValidDate(2024, 2, 29) && !IsValidDate(2023, 2, 29) && !IsValidDate(2100, 2, 29));
static_assert(IsValidDate(2000, 2, 29) && !IsValidDate(2024, 4, 31) && !IsValidDate(2024, 13, 1));
static_assert(!IsValidDate(2024, 269, 1) && !IsValidDate(2024, 1, 257) && !IsValidDate(2024, -11, 1));

#pragma once

#include "core/dates/Calendar.h"
#include "core/dates/DateTime.h"

#include <optional>
#include <string_view>

// Conversions of the texts the date dialog composes, in the fixed form
// year/month/day and hour:minute:second.
//
// Each number may be preceded by spaces and holds at most four significant
// digits (leading zeros are free). A year of 0..99 is taken in the century of
// currentYear. Spaces may stand before each separator.

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// A real Gregorian date in years 1..9999. A trailing "/" and spaces are allowed.
std::optional<CivilDate> ParseDateText(std::string_view text, int currentYear);

// Hour 0..23 with optional minutes and seconds 0..59; "AM"/"PM" may stand
// before or after the numbers (then the hour is 1..12).
std::optional<TimeOfDay> ParseTimeText(std::string_view text);

// A date, then optionally a time; milliseconds are 0.
std::optional<DateTime> ParseDateTimeText(std::string_view text, int currentYear);

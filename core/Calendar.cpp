/*
 * Calendar arithmetic on plain integers: month lengths decide whether a date exists, and two
 * inverse conversions map a date to its day count from 1970-01-01 and back. The conversions do not
 * check their input.
 */
#include "core/Calendar.h"

bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        // Zero days makes IsValidDate refuse every day of a month out of range.
        return 0;
    }
    if (month == 2 && IsLeapYear(year)) {
        return 29;
    }
    return kDays[month - 1];
}

bool IsValidDate(int year, int month, int day)
{
    return day >= 1 && day <= DaysInMonth(year, month);
}

// The year is shifted to start in March so that the leap day is the last day of
// the shifted year; eras are 400-year cycles of 146097 days.
std::int64_t DaysFromCivil(int year, int month, int day)
{
    const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
    // Division truncates toward zero, so negative years are shifted first to round down: y = -1
    // gives era -1 and yoe 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;                          // [0, 399]
    const std::int64_t mp = (month + 9) % 12;                        // [0, 11], March = 0
    // Days before month mp, counted from March: April (mp 1) gives 155 / 5 = 31.
    const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;           // [0, 365]
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;  // [0, 146096]
    return era * 146097 + doe - 719468;
}

CivilDate CivilFromDays(std::int64_t days)
{
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;                                       // [0, 146096]
    // Leap days are taken out before dividing: doe 1460, the first leap day, gives 1459 / 365 = 3,
    // not 4.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);                // [0, 365]
    const std::int64_t mp = (5 * doy + 2) / 153;                                     // [0, 11]
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);                  // [1, 31]
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);                   // [1, 12]
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day};
}

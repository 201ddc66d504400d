/*
 * Checks IsValidDate from two sides: a walk over the whole range with std::chrono's calendar as
 * the reference, and a short table of fields that no walk can produce.
 */
#include "core/dates/Calendar.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// Every day of years 1..9999, walked by day numbers, is valid, and the day
// after each month's last is not.
TEST(Calendar, EveryDayOfTheYearsTheProgramTakesIsValidAndNoOther)
{
    using namespace std::chrono;
    const sys_days first = year{1} / January / 1;
    const sys_days last = year{9999} / December / 31;
    for (sys_days day = first; day <= last; day += days{1}) {
        const year_month_day date{day};
        const int y = static_cast<int>(date.year());
        const int m = static_cast<int>(static_cast<unsigned>(date.month()));
        const int d = static_cast<int>(static_cast<unsigned>(date.day()));
        ASSERT_TRUE(IsValidDate(y, m, d)) << y << '-' << m << '-' << d;
        // The next day is a first only when d ends its month, so 29 is tried after 2023-02-28 but
        // not after 2024-02-28.
        if (year_month_day{day + days{1}}.day() == std::chrono::day{1}) {
            ASSERT_FALSE(IsValidDate(y, m, d + 1)) << y << '-' << m << '-' << d + 1;
        }
    }
}

TEST(Calendar, FieldsOutOfRangeAreNoDate)
{
    // 257 would turn into a valid 1 if a month or day were narrowed to eight bits before its range
    // is checked.
    for (const auto& [y, m, d] : {std::tuple{2024, 0, 1},
                                  {2024, 13, 1},
                                  {2024, 1, 0},
                                  {2024, 1, 32},
                                  {2024, 257, 1},
                                  {2024, 1, 257},
                                  {2024, -1, 1},
                                  {40000, 1, 1},
                                  {-40000, 1, 1}}) {
        EXPECT_FALSE(IsValidDate(y, m, d)) << y << '-' << m << '-' << d;
    }
}

}  // namespace

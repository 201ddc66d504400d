/*
 * Checks how typed dates and times are read: on their own, and joined into one text. The second
 * argument of the date readers is the current year, which fills in a missing year or the century
 * of a short one. Text that doesn't fit gives an empty optional.
 */
#include "core/dates/DateTimeText.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseDateText, ReadsYearMonthDay)
{
    const auto date = ParseDateText(" 2024 / 05 /6", 2024);
    ASSERT_TRUE(date);
    EXPECT_EQ(date->year, 2024);
    EXPECT_EQ(date->month, 5);
    EXPECT_EQ(date->day, 6);
}

TEST(ParseDateText, AcceptsOneTrailingSeparatorAndSpaces)
{
    EXPECT_TRUE(ParseDateText("2024/5/6/", 2024));
    EXPECT_TRUE(ParseDateText("2024/5/6 / ", 2024));
    EXPECT_FALSE(ParseDateText("2024/5/6//", 2024));
    EXPECT_FALSE(ParseDateText("2024/5/6x", 2024));
}

TEST(ParseDateText, TwoNumbersAreMonthAndDayOfTheCurrentYear)
{
    // February 29 shows which year was filled in: it exists in 2024 but not in 2023.
    const auto date = ParseDateText("2/29", 2024);
    ASSERT_TRUE(date);
    EXPECT_EQ(date->year, 2024);
    EXPECT_FALSE(ParseDateText("2/29", 2023));
}

TEST(ParseDateText, YearRangeIsOneToNineThousandNineHundredNinetyNine)
{
    EXPECT_TRUE(ParseDateText("9999/12/31", 2024));
    // Three digits are taken as the year 100 itself, with no century added.
    EXPECT_TRUE(ParseDateText("100/1/1", 2024));
    EXPECT_FALSE(ParseDateText("0/1/1", 0));  // year 0 in century 0 does not exist
}

TEST(ParseTimeText, ReadsOptionalMinutesAndSecondsAndDayHalves)
{
    struct Case {
        const char* text;
        int hour, minute, second;  // -1 hour: rejected
    };
    // Noon and midnight are the edge cases: 12 PM stays 12, 12 am becomes 0, and PM 1:30 becomes
    // 13:30. With a day half, hours 0 and 13 are rejected.
    const Case cases[] = {
        {"7", 7, 0, 0},        {"7:05", 7, 5, 0},      {" 7 : 5 : 3 ", 7, 5, 3}, {"12:00 PM", 12, 0, 0},
        {"12:00 am", 0, 0, 0}, {"PM 1:30", 13, 30, 0}, {"0:00 PM", -1, 0, 0},    {"13:00 PM", -1, 0, 0},
        {"24", -1, 0, 0},      {"7:", -1, 0, 0},       {"7:5:3:1", -1, 0, 0},    {"", -1, 0, 0},
    };
    for (const auto& c : cases) {
        const auto time = ParseTimeText(c.text);
        if (c.hour < 0) {
            EXPECT_FALSE(time) << '"' << c.text << '"';
            continue;
        }
        ASSERT_TRUE(time) << '"' << c.text << '"';
        EXPECT_EQ(time->hour, c.hour) << c.text;
        EXPECT_EQ(time->minute, c.minute) << c.text;
        EXPECT_EQ(time->second, c.second) << c.text;
    }
}

TEST(ParseDateTimeText, ReadsTheDialogsComposedText)
{
    EXPECT_EQ(ParseDateTimeText("2024/05/06 12:34:56", 2024), (DateTime{2024, 5, 6, 12, 34, 56, 0}));
    // Fields typed with leading spaces.
    EXPECT_EQ(ParseDateTimeText(" 2024/ 5/ 6  7: 5: 3", 2024), (DateTime{2024, 5, 6, 7, 5, 3, 0}));
    // The century of 2024 is added to the short year: 2000 + 98 = 2098.
    EXPECT_EQ(ParseDateTimeText("98/1/1 0:0:0", 2024), (DateTime{2098, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(ParseDateTimeText("2024/5/6", 2024), (DateTime{2024, 5, 6, 0, 0, 0, 0}));
    EXPECT_FALSE(ParseDateTimeText("2024/5/6 24:00:00", 2024));
    EXPECT_FALSE(ParseDateTimeText("2024/5/6 12:00:00 x", 2024));
    EXPECT_FALSE(ParseDateTimeText("DateTimeLabel", 2024));
}

}  // namespace

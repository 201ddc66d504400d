#include "core/dates/EntryCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kYear2024 = 2024;

struct FieldCase {
    const char* first;
    const char* second;
    const char* third;
    int code;
};

std::string Join(const FieldCase& c, char separator)
{
    return std::string(c.first) + separator + c.second + separator + c.third;
}

TEST(CheckDateText, ComposedFieldsGiveTheirCodes)
{
    const FieldCase cases[] = {
        {"2024", "2", "29", 0},   // leap year
        {"2023", "2", "29", 6},   // no such day
        {"2024", "13", "1", 6},   // no such month
        {"2024", "4", "31", 6},   // no such day
        {"2024", "05", "06", 0},  // leading zeros are free
        {" 2024", " 5", "6", 0},  // leading spaces are skipped
        {"2024 ", "5", "6", 3},   // a trailing space is not an integer
        {"2024", "", "6", 4},      {"", "5", "6", 3},        {"2024", "5", "", 5},
        {"2024", "5", "6/7", 5},  // the rest holds a further separator
        {"+2024", "5", "6", 6},   // a sign is an integer but not a date number
        {"$7E8", "5", "6", 6},    // so is hexadecimal
        {"12345", "1", "1", 6},   // five significant digits
        {"02024", "1", "1", 0},    {"0002024", "1", "1", 0}, {"9999", "12", "31", 0},
        {"10000", "1", "1", 6},    {"98", "1", "1", 0},                              // 2098, no pivot window
        {"0", "1", "1", 0},                                                          // 2000
        {"2000", "2", "29", 0},                                                      // divisible by 400
        {"2100", "2", "29", 6},                                                      // century year
        {"1", "1", "1", 0},                                                          // 2001 in this century
        {"2024", "0", "1", 6},     {"2024", "1", "0", 6},    {"2024", " ", "1", 4},  // spaces only
        {"２０２４", "1", "1", 3},                                                   // full-width digits are not digits
        {"2024", "-1", "1", 6},
    };
    for (const auto& c : cases) {
        const std::string text = Join(c, '/');
        EXPECT_EQ(static_cast<int>(CheckDateText(text, kYear2024)), c.code) << '"' << text << '"';
    }
}

TEST(CheckDateText, SeparatorsMissing)
{
    EXPECT_EQ(static_cast<int>(CheckDateText("", kYear2024)), 1);
    EXPECT_EQ(static_cast<int>(CheckDateText("20240506", kYear2024)), 1);
    EXPECT_EQ(static_cast<int>(CheckDateText("2024/05", kYear2024)), 2);
    EXPECT_EQ(static_cast<int>(CheckDateText("2024-05-06", kYear2024)), 1);
}

TEST(CheckDateText, TwoDigitYearsFollowTheClocksCentury)
{
    // 1900 is no leap year, 2000 is: Feb 29 of "00" tells the century used.
    EXPECT_EQ(static_cast<int>(CheckDateText("0/2/29", 2024)), 0);
    EXPECT_EQ(static_cast<int>(CheckDateText("0/2/29", 1999)), 6);
    EXPECT_EQ(static_cast<int>(CheckDateText("99/2/29", 2024)), 6);   // 2099
    EXPECT_EQ(static_cast<int>(CheckDateText("96/2/29", 2150)), 0);   // 2196
    EXPECT_EQ(static_cast<int>(CheckDateText("100/2/29", 2024)), 6);  // year 100 itself, not a leap year
}

TEST(CheckTimeText, ComposedFieldsGiveTheirCodes)
{
    const FieldCase cases[] = {
        {"23", "59", "59", 0}, {"7", "5", "3", 0},          {"00", "00", "00", 0}, {"24", "00", "00", 6},
        {"12", "60", "00", 6}, {"12", "00", "60", 6},       {"-1", "00", "00", 6}, {" 7", " 5", " 3", 0},
        {"7 ", "5", "3", 3},   {"7", "", "3", 4},           {"7", "5", "", 5},     {"0012", "0059", "0059", 0},
        {"$C", "0", "0", 6},   {"2147483648", "0", "0", 3},
    };
    for (const auto& c : cases) {
        const std::string text = Join(c, ':');
        EXPECT_EQ(static_cast<int>(CheckTimeText(text)), c.code) << '"' << text << '"';
    }
}

TEST(CheckTimeText, SeparatorsMissingOrExtra)
{
    EXPECT_EQ(static_cast<int>(CheckTimeText("")), 1);
    EXPECT_EQ(static_cast<int>(CheckTimeText("12")), 1);
    EXPECT_EQ(static_cast<int>(CheckTimeText("12:34")), 2);
    EXPECT_EQ(static_cast<int>(CheckTimeText("12:34:56:00")), 5);
}

}  // namespace

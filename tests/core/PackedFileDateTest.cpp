/*
 * Checks the packing of a date and time into 32 bits and the way back. Valid values are packed,
 * unpacked and compared over every day of the range and every second of one day. Fixed values then
 * pin the bit layout, and bad dates must either fail to pack or be refused by IsValidFileDate.
 */
#include "core/dates/PackedFileDate.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// Walks the whole packed range day by day, using the day numbers so the walk
// itself does not depend on the month arithmetic under test.
TEST(PackedFileDate, EveryDayOfThePackedRangeRoundTrips)
{
    using namespace std::chrono;
    // The year has seven bits counted from 1980, so the range ends at 1980 + 127 = 2107.
    const sys_days first = year{1980} / January / 1;
    const sys_days last = year{2107} / December / 31;
    PackedFileDate previous = 0;
    for (sys_days day = first; day <= last; day += days{1}) {
        const year_month_day ymd{day};
        const CivilDate date{static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                             static_cast<int>(static_cast<unsigned>(ymd.day()))};
        // An even second and no milliseconds, so that nothing is lost and the round trip can be
        // compared exactly.
        const DateTime value{date.year, date.month, date.day, 23, 59, 58, 0};
        const std::optional<PackedFileDate> maybePacked = PackFileDate(value);
        ASSERT_TRUE(maybePacked) << date.year << '-' << date.month << '-' << date.day;
        const PackedFileDate packed = *maybePacked;
        ASSERT_TRUE(IsValidFileDate(packed));
        ASSERT_EQ(FileDateToDateTime(packed), value);
        // Packed values order like the dates they hold, read as unsigned.
        ASSERT_GT(static_cast<std::uint32_t>(packed), static_cast<std::uint32_t>(previous));
        previous = packed;
        // With the lower year limit the same date packs to the same value up to 2099 and to
        // nothing after it.
        ASSERT_EQ(PackFileDate(value, kLastSettableYear), date.year <= 2099 ? maybePacked : std::nullopt);
    }
}

TEST(PackedFileDate, EverySecondOfADayDropsToTheEvenSecond)
{
    for (int second = 0; second < 24 * 60 * 60; ++second) {
        // Second 45297 of the day is 12:34:57, which must come back as 12:34:56 with its 999 ms
        // dropped.
        const DateTime value{2024, 5, 6, second / 3600, second / 60 % 60, second % 60, 999};
        DateTime expected = value;
        expected.second -= expected.second % 2;
        expected.millisecond = 0;
        ASSERT_EQ(FileDateToDateTime(*PackFileDate(value, kLastSettableYear)), expected) << second;
    }
}

TEST(PackedFileDate, LayoutMatchesTheDosForm)
{
    // 2024-05-06 12:34:56: date word 0x58A6, time word 0x645C.
    EXPECT_EQ(PackFileDate({2024, 5, 6, 12, 34, 56, 0}, kLastSettableYear), 0x58A6645C);
    EXPECT_EQ(PackFileDate({1980, 1, 1, 0, 0, 0, 0}), 0x00210000);
    // 2044 is year 64 of the range, which sets bit 31 and makes the signed value negative.
    EXPECT_LT(*PackFileDate({2044, 1, 1, 0, 0, 0, 0}), 0);  // top bit set
    EXPECT_LT(*PackFileDate({2107, 12, 31, 23, 59, 58, 0}), 0);
}

TEST(PackedFileDate, OutOfRangeYearsHaveNoPackedForm)
{
    EXPECT_FALSE(PackFileDate({1979, 12, 31, 23, 59, 59, 0}));
    EXPECT_FALSE(PackFileDate({2100, 1, 1, 0, 0, 0, 0}, kLastSettableYear));
    EXPECT_TRUE(PackFileDate({2100, 1, 1, 0, 0, 0, 0}));  // a file may carry it
    EXPECT_FALSE(PackFileDate({2108, 1, 1, 0, 0, 0, 0}));
    EXPECT_FALSE(PackFileDate({2108, 1, 1, 0, 0, 0, 0}, 2200));  // no more than the bits hold
    EXPECT_FALSE(PackFileDate({2023, 2, 29, 0, 0, 0, 0}));
}

TEST(PackedFileDate, ImpossibleFieldsAreInvalid)
{
    // Builds a value straight from its fields without checking them, so impossible ones can be
    // made. Here y counts from 1980 and s2 counts steps of two seconds.
    auto pack = [](unsigned y, unsigned mo, unsigned d, unsigned h, unsigned mi, unsigned s2) {
        return static_cast<PackedFileDate>(y << 25 | mo << 21 | d << 16 | h << 11 | mi << 5 | s2);
    };
    EXPECT_FALSE(IsValidFileDate(0));  // month 0, day 0
    EXPECT_FALSE(IsValidFileDate(-1));
    EXPECT_FALSE(IsValidFileDate(pack(44, 13, 1, 0, 0, 0)));
    EXPECT_FALSE(IsValidFileDate(pack(44, 2, 30, 0, 0, 0)));
    // Year 43 is 2023, which has no 29 February; year 44 is 2024, which does.
    EXPECT_FALSE(IsValidFileDate(pack(43, 2, 29, 0, 0, 0)));
    EXPECT_FALSE(IsValidFileDate(pack(44, 1, 1, 24, 0, 0)));
    EXPECT_FALSE(IsValidFileDate(pack(44, 1, 1, 0, 60, 0)));
    // 30 steps would be second 60; the largest valid count is 29, for second 58.
    EXPECT_FALSE(IsValidFileDate(pack(44, 1, 1, 0, 0, 30)));
    EXPECT_TRUE(IsValidFileDate(pack(44, 2, 29, 23, 59, 29)));
}

}  // namespace

#include "core/PackedFileDate.h"
#include "core/Calendar.h"

#include <gtest/gtest.h>

namespace {

// Walks the whole packed range day by day, using the day numbers so the walk
// itself does not depend on the month arithmetic under test.
TEST(PackedFileDate, EveryDayOfThePackedRangeRoundTrips)
{
    const std::int64_t first = DaysFromCivil(1980, 1, 1);
    const std::int64_t last = DaysFromCivil(2107, 12, 31);
    PackedFileDate previous = 0;
    for (std::int64_t days = first; days <= last; ++days) {
        const CivilDate date = CivilFromDays(days);
        const DateTime value{date.year, date.month, date.day, 23, 59, 58, 0};
        const PackedFileDate packed = PackFileDate(value);
        ASSERT_NE(packed, kNoFileDate) << date.year << '-' << date.month << '-' << date.day;
        ASSERT_TRUE(IsValidFileDate(packed));
        ASSERT_EQ(FileDateToDateTime(packed), value);
        // Packed values order like the dates they hold, read as unsigned.
        ASSERT_GT(static_cast<std::uint32_t>(packed), static_cast<std::uint32_t>(previous));
        previous = packed;
        ASSERT_EQ(DateTimeToFileDate(value), date.year <= 2099 ? packed : kNoFileDate);
    }
}

TEST(PackedFileDate, EverySecondOfADayDropsToTheEvenSecond)
{
    for (int second = 0; second < 24 * 60 * 60; ++second) {
        const DateTime value{2024, 5, 6, second / 3600, second / 60 % 60, second % 60, 999};
        DateTime expected = value;
        expected.second -= expected.second % 2;
        expected.millisecond = 0;
        ASSERT_EQ(FileDateToDateTime(DateTimeToFileDate(value)), expected) << second;
    }
}

TEST(PackedFileDate, LayoutMatchesTheDosForm)
{
    // 2024-05-06 12:34:56: date word 0x58A6, time word 0x645C.
    EXPECT_EQ(DateTimeToFileDate({2024, 5, 6, 12, 34, 56, 0}), 0x58A6645C);
    EXPECT_EQ(PackFileDate({1980, 1, 1, 0, 0, 0, 0}), 0x00210000);
    EXPECT_LT(PackFileDate({2044, 1, 1, 0, 0, 0, 0}), 0);  // top bit set
    EXPECT_LT(PackFileDate({2107, 12, 31, 23, 59, 58, 0}), 0);
}

TEST(PackedFileDate, OutOfRangeYearsHaveNoPackedForm)
{
    EXPECT_EQ(DateTimeToFileDate({1979, 12, 31, 23, 59, 59, 0}), kNoFileDate);
    EXPECT_EQ(DateTimeToFileDate({2100, 1, 1, 0, 0, 0, 0}), kNoFileDate);
    EXPECT_EQ(PackFileDate({2108, 1, 1, 0, 0, 0, 0}), kNoFileDate);
    EXPECT_EQ(PackFileDate({2023, 2, 29, 0, 0, 0, 0}), kNoFileDate);
}

TEST(PackedFileDate, ImpossibleFieldsAreInvalid)
{
    auto pack = [](unsigned y, unsigned mo, unsigned d, unsigned h, unsigned mi, unsigned s2) {
        return static_cast<PackedFileDate>(y << 25 | mo << 21 | d << 16 | h << 11 | mi << 5 | s2);
    };
    EXPECT_FALSE(IsValidFileDate(kNoFileDate));
    EXPECT_FALSE(IsValidFileDate(-1));
    EXPECT_FALSE(IsValidFileDate(pack(44, 13, 1, 0, 0, 0)));
    EXPECT_FALSE(IsValidFileDate(pack(44, 2, 30, 0, 0, 0)));
    EXPECT_FALSE(IsValidFileDate(pack(43, 2, 29, 0, 0, 0)));
    EXPECT_FALSE(IsValidFileDate(pack(44, 1, 1, 24, 0, 0)));
    EXPECT_FALSE(IsValidFileDate(pack(44, 1, 1, 0, 60, 0)));
    EXPECT_FALSE(IsValidFileDate(pack(44, 1, 1, 0, 0, 30)));
    EXPECT_TRUE(IsValidFileDate(pack(44, 2, 29, 23, 59, 29)));
}

}  // namespace

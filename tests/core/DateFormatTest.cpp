#include "core/DateFormat.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatDateTimePart, FieldsArePaddedWithZeros)
{
    const DateTime value{987, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(FormatDateTimePart("yyyy", value), "0987");
    EXPECT_EQ(FormatDateTimePart("mm", value), "05");
    EXPECT_EQ(FormatDateTimePart("dd", value), "06");
    EXPECT_EQ(FormatDateTimePart("hh", value), "07");
    EXPECT_EQ(FormatDateTimePart("nn", value), "08");
    EXPECT_EQ(FormatDateTimePart("ss", value), "09");
    EXPECT_EQ(FormatDateTimePart("hh", {2024, 12, 31, 23, 59, 58, 0}), "23");
    EXPECT_EQ(FormatDateTimePart("zzz", value), "");
}

}  // namespace

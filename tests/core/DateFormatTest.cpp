/*
 * Checks that a date field turns into text of fixed width, four digits for the year and two for
 * the others.
 */
#include "core/dates/DateFormat.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatDateField, FieldsArePaddedWithZeros)
{
    // Each member has a different value, so a field read from the wrong member would show.
    const DateTime value{987, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(FormatDateField(DateField::Year, value), "0987");
    EXPECT_EQ(FormatDateField(DateField::Month, value), "05");
    EXPECT_EQ(FormatDateField(DateField::Day, value), "06");
    EXPECT_EQ(FormatDateField(DateField::Hour, value), "07");
    EXPECT_EQ(FormatDateField(DateField::Minute, value), "08");
    EXPECT_EQ(FormatDateField(DateField::Second, value), "09");
    EXPECT_EQ(FormatDateField(DateField::Hour, {2024, 12, 31, 23, 59, 58, 0}), "23");
}

}  // namespace

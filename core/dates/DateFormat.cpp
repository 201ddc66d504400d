/*
 * Gives one date-time field as zero-padded decimal text, the field choosing the width and a shared
 * helper doing the padding.
 */
#include "core/dates/DateFormat.h"

#include <cstdio>

namespace {

std::string ZeroPadded(int number, int width)
{
    // The width is a minimum: 7 at width 2 gives "07", while a longer number keeps all its digits.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", width, number);
    return buffer;
}

}  // namespace

std::string FormatDateField(DateField field, const DateTime& value)
{
    switch (field) {
    case DateField::Year:
        return ZeroPadded(value.year, 4);
    case DateField::Month:
        return ZeroPadded(value.month, 2);
    case DateField::Day:
        return ZeroPadded(value.day, 2);
    case DateField::Hour:
        return ZeroPadded(value.hour, 2);
    case DateField::Minute:
        return ZeroPadded(value.minute, 2);
    case DateField::Second:
        return ZeroPadded(value.second, 2);
    }
    return {};
}

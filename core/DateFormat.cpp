/*
 * Turns one part of a date-time into zero-padded text, chosen by an exact, case-sensitive code in
 * which "mm" is the month and "nn" the minute.
 */
#include "core/DateFormat.h"

#include <cstdio>

namespace {

std::string ZeroPadded(int number, int width)
{
    char buffer[16];
    // The width is a minimum: 12345 at width 4 keeps five digits.
    std::snprintf(buffer, sizeof buffer, "%0*d", width, number);
    return buffer;
}

}  // namespace

std::string FormatDateTimePart(std::string_view format, const DateTime& value)
{
    if (format == "yyyy") {
        return ZeroPadded(value.year, 4);
    }
    if (format == "mm") {
        return ZeroPadded(value.month, 2);
    }
    if (format == "dd") {
        return ZeroPadded(value.day, 2);
    }
    if (format == "hh") {
        return ZeroPadded(value.hour, 2);
    }
    if (format == "nn") {
        return ZeroPadded(value.minute, 2);
    }
    if (format == "ss") {
        return ZeroPadded(value.second, 2);
    }
    return {};
}

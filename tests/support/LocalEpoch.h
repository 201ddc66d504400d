#pragma once

#include "core/DateTime.h"

#include <ctime>

// The instant the C library gives a local wall-clock time ("summer time
// unknown"), which is what a file date written from that time must be.
inline time_t LocalEpoch(const DateTime& value)
{
    std::tm local{};
    local.tm_year = value.year - 1900;
    local.tm_mon = value.month - 1;
    local.tm_mday = value.day;
    local.tm_hour = value.hour;
    local.tm_min = value.minute;
    local.tm_sec = value.second;
    local.tm_isdst = -1;
    return ::mktime(&local);
}

#pragma once

#include "core/DateTime.h"

#include <cstdint>

// The 32-bit MS-DOS date and time in which file dates are read and written:
//   bits 31..25 year - 1980 (0..127), 24..21 month, 20..16 day,
//   bits 15..11 hour, 10..5 minute, 4..0 second / 2.
// Years 2044..2107 set the top bit, so such values are negative.
using PackedFileDate = std::int32_t;

// No date: month 0 and day 0. Writing it to a file fails.
inline constexpr PackedFileDate kNoFileDate = 0;

// True when every field is in range and the day exists in its month.
bool IsValidFileDate(PackedFileDate packed);

// Packs any date of 1980..2107 (odd seconds drop to the even second below,
// milliseconds are dropped); kNoFileDate outside that range or for an
// impossible date.
PackedFileDate PackFileDate(const DateTime& value);

// The command's conversion: as PackFileDate, but only for years 1980..2099.
PackedFileDate DateTimeToFileDate(const DateTime& value);

// Unpacks the fields as stored; milliseconds are 0. No check is made.
DateTime FileDateToDateTime(PackedFileDate packed);

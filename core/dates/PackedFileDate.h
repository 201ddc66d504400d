#pragma once

#include "core/dates/Calendar.h"
#include "core/dates/DateTime.h"

#include <cstdint>
#include <optional>

// The 32-bit MS-DOS date and time in which file dates are read and written:
//   bits 31..25 year - 1980 (0..127), 24..21 month, 20..16 day,
//   bits 15..11 hour, 10..5 minute, 4..0 second / 2.
// Years 2044..2107 set the top bit, so such values are negative.
using PackedFileDate = std::int32_t;

inline constexpr int kFirstPackedYear = 1980;
// The last year the seven year bits hold: a file's date may be read up to it.
inline constexpr int kLastPackedYear = 2107;
// The last year a user may set: the program's dates end with 2099.
inline constexpr int kLastSettableYear = 2099;
// Seconds are stored in steps of two: every instant of a step packs alike.
inline constexpr std::int64_t kPackedSecondStepNs = 2'000'000'000;

// Unpacks the fields as stored; milliseconds are 0. No check is made.
constexpr DateTime FileDateToDateTime(PackedFileDate packed)
{
    const auto bits = static_cast<std::uint32_t>(packed);
    DateTime value;
    value.year = static_cast<int>(bits >> 25) + kFirstPackedYear;
    value.month = static_cast<int>(bits >> 21 & 0x0F);
    value.day = static_cast<int>(bits >> 16 & 0x1F);
    value.hour = static_cast<int>(bits >> 11 & 0x1F);
    value.minute = static_cast<int>(bits >> 5 & 0x3F);
    value.second = static_cast<int>(bits & 0x1F) * 2;
    return value;
}

// True when every field is in range and the day exists in its month.
constexpr bool IsValidFileDate(PackedFileDate packed)
{
    const DateTime value = FileDateToDateTime(packed);
    return IsValidDate(value.year, value.month, value.day) && value.hour <= 23 && value.minute <= 59 &&
           value.second <= 58;
}

// Packs a date of kFirstPackedYear..lastYear (odd seconds drop to the even
// second below, milliseconds are dropped); nothing outside that range or for
// an impossible date. A file's date is read with kLastPackedYear, a date the
// user confirmed is packed with kLastSettableYear.
constexpr std::optional<PackedFileDate> PackFileDate(const DateTime& value, int lastYear = kLastPackedYear)
{
    if (value.year < kFirstPackedYear || value.year > lastYear || value.year > kLastPackedYear ||
        !IsValidDate(value.year, value.month, value.day) || value.hour < 0 || value.hour > 23 || value.minute < 0 ||
        value.minute > 59 || value.second < 0 || value.second > 59) {
        return std::nullopt;
    }
    const auto bits = static_cast<std::uint32_t>(value.year - kFirstPackedYear) << 25 |
                      static_cast<std::uint32_t>(value.month) << 21 | static_cast<std::uint32_t>(value.day) << 16 |
                      static_cast<std::uint32_t>(value.hour) << 11 | static_cast<std::uint32_t>(value.minute) << 5 |
                      static_cast<std::uint32_t>(value.second / 2);
    return static_cast<PackedFileDate>(bits);
}

static_assert(PackFileDate({2024, 5, 6, 12, 34, 56, 0}) == 0x58A6645C);
static_assert(PackFileDate({2024, 5, 6, 12, 34, 57, 0}) == 0x58A6645C);
static_assert(PackFileDate({1980, 1, 1, 0, 0, 0, 0}) == 0x00210000);
static_assert(PackFileDate({2107, 12, 31, 23, 59, 58, 0}) == static_cast<PackedFileDate>(0xFF9FBF7Du));
static_assert(!PackFileDate({2107, 12, 31, 23, 59, 58, 0}, kLastSettableYear));
static_assert(!PackFileDate({2023, 2, 29, 0, 0, 0, 0}) && !PackFileDate({1979, 12, 31, 23, 59, 59, 0}));
static_assert(FileDateToDateTime(0x58A6645C) == DateTime{2024, 5, 6, 12, 34, 56, 0});
static_assert(IsValidFileDate(0x58A6645C) && !IsValidFileDate(0) && !IsValidFileDate(-1));

/*
 * Converts between date fields and one packed integer by shifts and masks; packing checks the
 * fields first, while validation unpacks and then checks what came out.
 */
#include "core/PackedFileDate.h"

#include "core/Calendar.h"

bool IsValidFileDate(PackedFileDate packed)
{
    const DateTime value = FileDateToDateTime(packed);
    // Five bits of seconds can hold 30 and 31, which unpack to 60 and 62, so 58 is the highest
    // valid value.
    return IsValidDate(value.year, value.month, value.day) && value.hour <= 23 && value.minute <= 59 &&
           value.second <= 58;
}

PackedFileDate PackFileDate(const DateTime& value)
{
    // Checked before shifting, since a field too large would spill into its neighbour; 2107 gives
    // 127, the most seven bits hold.
    if (value.year < 1980 || value.year > 2107 || !IsValidDate(value.year, value.month, value.day) || value.hour < 0 ||
        value.hour > 23 || value.minute < 0 || value.minute > 59 || value.second < 0 || value.second > 59) {
        return kNoFileDate;
    }
    const auto bits = static_cast<std::uint32_t>(value.year - 1980) << 25 |
                      static_cast<std::uint32_t>(value.month) << 21 | static_cast<std::uint32_t>(value.day) << 16 |
                      static_cast<std::uint32_t>(value.hour) << 11 | static_cast<std::uint32_t>(value.minute) << 5 |
                      static_cast<std::uint32_t>(value.second / 2);
    return static_cast<PackedFileDate>(bits);
}

PackedFileDate DateTimeToFileDate(const DateTime& value)
{
    if (value.year > 2099) {
        return kNoFileDate;
    }
    return PackFileDate(value);
}

DateTime FileDateToDateTime(PackedFileDate packed)
{
    // Unsigned, so the year's shift brings in zeros: with sign extension 2044 (stored as 64) would
    // come out as 1916.
    const auto bits = static_cast<std::uint32_t>(packed);
    DateTime value;
    value.year = static_cast<int>(bits >> 25) + 1980;
    value.month = static_cast<int>(bits >> 21 & 0x0F);
    value.day = static_cast<int>(bits >> 16 & 0x1F);
    value.hour = static_cast<int>(bits >> 11 & 0x1F);
    value.minute = static_cast<int>(bits >> 5 & 0x3F);
    value.second = static_cast<int>(bits & 0x1F) * 2;
    return value;
}

// Whatever text the conversions accept is a real date and time, and packing
// it keeps every field but the odd second.
#include "core/dates/Calendar.h"
#include "core/dates/DateTimeText.h"
#include "core/dates/PackedFileDate.h"
#include "fuzz/FuzzCheck.h"

#include <cstdint>
#include <string_view>

// The first input byte picks the current year and the rest is the text, tried as a date, as a time
// and as both together. Rejected text is a normal outcome; accepted values must be in range, and
// the combined one must also survive packing and unpacking.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) {
        return 0;
    }
    const int currentYear = 1900 + data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    if (const auto date = ParseDateText(text, currentYear)) {
        FUZZ_CHECK(date->year >= 1 && date->year <= 9999 && IsValidDate(date->year, date->month, date->day));
    }
    if (const auto time = ParseTimeText(text)) {
        FUZZ_CHECK(time->hour >= 0 && time->hour <= 23 && time->minute >= 0 && time->minute <= 59 &&
                   time->second >= 0 && time->second <= 59);
    }
    const auto value = ParseDateTimeText(text, currentYear);
    if (!value) {
        return 0;
    }
    FUZZ_CHECK(IsValidDate(value->year, value->month, value->day) && value->hour <= 23 && value->minute <= 59 &&
               value->second <= 59 && value->millisecond == 0);
    const std::optional<PackedFileDate> packed = PackFileDate(*value);
    // Packing without a year limit must succeed for exactly these years: 2107 packs, 2108 gives
    // nothing.
    if (value->year >= 1980 && value->year <= 2107) {
        DateTime expected = *value;
        // Packed seconds go in steps of two, so 59 must come back as 58.
        expected.second -= expected.second % 2;
        FUZZ_CHECK(packed && FileDateToDateTime(*packed) == expected);
    } else {
        FUZZ_CHECK(!packed);
    }
    return 0;
}

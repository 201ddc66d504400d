// The entry checks never fail outside their codes, and what they accept the
// dialog's confirmed text converts to a valid date-time and packed date.
#include "core/dates/Calendar.h"
#include "core/dates/DateTimeText.h"
#include "core/dates/EntryCheck.h"
#include "core/dates/PackedFileDate.h"
#include "fuzz/FuzzCheck.h"

#include <cstdint>
#include <string>

// The first byte gives the current year; the rest becomes a date part and a time part. Only when
// both entry checks return 0 do the parts go on to the separate parsers, the combined parser and
// packing, where each result must exist and agree with the one before.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) {
        return 0;
    }
    const int currentYear = 1900 + data[0];  // 1900..2155
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    // Date fields and time fields, as the dialog composes them, split at a newline.
    const std::size_t split = text.find('\n');
    const std::string dateText = text.substr(0, split);
    // "a\nb" gives "a" and "b"; a later newline stays in the time part. Without a newline both
    // checks get the whole text, since substr with npos as its length takes everything.
    const std::string timeText = split == std::string::npos ? text : text.substr(split + 1);

    const int dateCode = static_cast<int>(CheckDateText(dateText, currentYear));
    const int timeCode = static_cast<int>(CheckTimeText(timeText));
    FUZZ_CHECK(dateCode >= 0 && dateCode <= 6);
    FUZZ_CHECK(timeCode >= 0 && timeCode <= 6);
    if (dateCode != 0 || timeCode != 0) {
        return 0;
    }

    const auto date = ParseDateText(dateText, currentYear);
    const auto time = ParseTimeText(timeText);
    FUZZ_CHECK(date && time);
    // Joined by one space, the two parts must parse to the same fields as they did apart.
    const auto value = ParseDateTimeText(dateText + " " + timeText, currentYear);
    FUZZ_CHECK(value);
    FUZZ_CHECK(value->year == date->year && value->month == date->month && value->day == date->day);
    FUZZ_CHECK(value->hour == time->hour && value->minute == time->minute && value->second == time->second);
    FUZZ_CHECK(value->year >= 1 && value->year <= 9999 && IsValidDate(value->year, value->month, value->day));
    FUZZ_CHECK(value->hour <= 23 && value->minute <= 59 && value->second <= 59);

    const std::optional<PackedFileDate> packed = PackFileDate(*value, kLastSettableYear);
    // The year limit passed to packing narrows its range: a date in 2100 passes the checks above
    // but must not pack here.
    if (value->year < 1980 || value->year > 2099) {
        FUZZ_CHECK(!packed);
    } else {
        DateTime expected = *value;
        expected.second -= expected.second % 2;
        FUZZ_CHECK(packed && IsValidFileDate(*packed));
        FUZZ_CHECK(FileDateToDateTime(*packed) == expected);
    }
    return 0;
}

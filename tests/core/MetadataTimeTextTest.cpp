/*
 * Checks how time texts in media metadata become a civil time with nanoseconds and a zone.
 * ReadExifTime joins three separate texts, while ReadIsoTime takes everything from one. Both tell
 * a missing time (Absent) from a malformed one (Bad), and the tables compare the time itself only
 * when the reading is Found.
 */
#include "core/media/MetadataTimeText.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// The defaults suit the common row: no offset, and a time of day present. The offset is in minutes
// and carries its sign.
RecordedTime Expected(DateTime civil, std::int32_t nanoseconds, RecordedZone zone, int offsetMinutes = 0,
                      bool hasTimeOfDay = true)
{
    RecordedTime time;
    time.civil = civil;
    time.nanoseconds = nanoseconds;
    time.zone = zone;
    time.offsetMinutes = offsetMinutes;
    time.hasTimeOfDay = hasTimeOfDay;
    return time;
}

const DateTime kTime{2024, 2, 3, 12, 34, 56};

// The texts are views with a length of their own, so a row can hold NUL characters as part of the
// text.
struct ExifCase {
    std::string_view dateTime;
    std::string_view subSeconds;
    std::string_view offset;
    TextReading reading;
    RecordedTime time;
};

TEST(MetadataTimeText, ExifDateTimeWithItsSubSecondsAndOffset)
{
    using namespace std::string_view_literals;
    // The sv suffix keeps the NULs in the second row; a plain literal would end at the first one.
    // Subseconds are read as decimal places: "5" is 500,000,000 ns, "012 " is 12,000,000 ns, and a
    // tenth digit is dropped. An offset of -05:30 gives -(5 * 60 + 30) = -330 minutes. The widest
    // accepted offset here is +14:00, and a blank one leaves the time local.
    const ExifCase cases[] = {
        {"2024:02:03 12:34:56", "", "", TextReading::Found, Expected(kTime, 0, RecordedZone::Local)},
        {"2024:02:03 12:34:56\0"sv, "\0"sv, "\0"sv, TextReading::Found, Expected(kTime, 0, RecordedZone::Local)},
        {"2024:02:03 12:34:56", "5", "", TextReading::Found, Expected(kTime, 500'000'000, RecordedZone::Local)},
        {"2024:02:03 12:34:56", "012 ", "", TextReading::Found, Expected(kTime, 12'000'000, RecordedZone::Local)},
        {"2024:02:03 12:34:56", "1234567891", "", TextReading::Found,
         Expected(kTime, 123'456'789, RecordedZone::Local)},
        {"2024:02:03 12:34:56", "", "+09:00", TextReading::Found, Expected(kTime, 0, RecordedZone::Offset, 540)},
        {"2024:02:03 12:34:56", "07", "-05:30", TextReading::Found,
         Expected(kTime, 70'000'000, RecordedZone::Offset, -330)},
        {"2024:02:03 12:34:56", "", "+14:00", TextReading::Found, Expected(kTime, 0, RecordedZone::Offset, 840)},
        {"2024:02:03 12:34:56", "", "   :  ", TextReading::Found, Expected(kTime, 0, RecordedZone::Local)},
        {"2024-02-03 12:34:56", "", "", TextReading::Found, Expected(kTime, 0, RecordedZone::Local)},
        // EXIF's "unknown".
        {"", "", "", TextReading::Absent, {}},
        {"0000:00:00 00:00:00", "", "", TextReading::Absent, {}},
        {"    :  :     :  :  ", "", "", TextReading::Absent, {}},
        // What is no time.
        {"2024:02:30 12:34:56", "", "", TextReading::Bad, {}},
        {"0000:00:00 12:34:56", "", "", TextReading::Bad, {}},
        {"2024:02:03 24:00:00", "", "", TextReading::Bad, {}},
        {"2024:02:03 12:34:60", "", "", TextReading::Bad, {}},
        {"1969:12:31 23:59:59", "", "", TextReading::Bad, {}},
        {"2024:02:03 12:34", "", "", TextReading::Bad, {}},
        {"2024:02:03T12:34:56", "", "", TextReading::Bad, {}},
        {"2024:02-03 12:34:56", "", "", TextReading::Bad, {}},
        {"2024:02:03 12:34:56 extra", "", "", TextReading::Bad, {}},
        {"2024:02:03 12:34:56", "", "+99:00", TextReading::Bad, {}},
        {"2024:02:03 12:34:56", "", "+14:01", TextReading::Bad, {}},
        {"2024:02:03 12:34:56", "", "+09:60", TextReading::Bad, {}},
        {"2024:02:03 12:34:56", "", "09:00", TextReading::Bad, {}},
        {"2024:02:03 12:34:56", "1a", "", TextReading::Bad, {}},
    };
    for (const ExifCase& c : cases) {
        const TimeText text = ReadExifTime(c.dateTime, c.subSeconds, c.offset);
        // Names the failing row by all three inputs, since many rows share the same date text.
        const std::string what =
            std::string(c.dateTime) + " | " + std::string(c.subSeconds) + " | " + std::string(c.offset);
        EXPECT_EQ(text.reading, c.reading) << what;
        // Absent and Bad rows carry only a default time, which says nothing about what the reader
        // leaves in its result.
        if (c.reading == TextReading::Found) {
            EXPECT_EQ(text.time, c.time) << what;
        }
    }
}

struct IsoCase {
    std::string_view text;
    TextReading reading;
    RecordedTime time;
};

TEST(MetadataTimeText, IsoTimesOfXmpAndQuickTime)
{
    // The fraction ".25" is 250,000,000 ns, and "-08" without minutes is -480. Seconds may be left
    // out and then count as 0, but an hour without minutes is Bad. A bare date is Found with
    // hasTimeOfDay false, so its midnight is not mistaken for a recorded time. A real calendar
    // date in 1904 is still Bad, as is 1969 in the EXIF table.
    const IsoCase cases[] = {
        {"2024-02-03T12:34:56", TextReading::Found, Expected(kTime, 0, RecordedZone::Local)},
        {"2024-02-03T12:34:56Z", TextReading::Found, Expected(kTime, 0, RecordedZone::Utc)},
        {"2024-02-03T12:34:56.000000Z", TextReading::Found, Expected(kTime, 0, RecordedZone::Utc)},
        {"2024-02-03T12:34:56.25+09:00", TextReading::Found, Expected(kTime, 250'000'000, RecordedZone::Offset, 540)},
        {"2024-02-03T12:34:56+0900", TextReading::Found, Expected(kTime, 0, RecordedZone::Offset, 540)},
        {"2024-02-03T12:34:56-08", TextReading::Found, Expected(kTime, 0, RecordedZone::Offset, -480)},
        {"2024-02-03T12:34+01:00", TextReading::Found, Expected({2024, 2, 3, 12, 34, 0}, 0, RecordedZone::Offset, 60)},
        {"2024-02-03 12:34:56", TextReading::Found, Expected(kTime, 0, RecordedZone::Local)},
        {"2024-02-03", TextReading::Found, Expected({2024, 2, 3, 0, 0, 0}, 0, RecordedZone::Local, 0, false)},
        {"", TextReading::Absent, {}},
        {"2024-02-30T12:34:56Z", TextReading::Bad, {}},
        {"2024-02-03T12:34:56+99:00", TextReading::Bad, {}},
        {"2024-02-03T12:34:56+0960", TextReading::Bad, {}},
        {"2024-02-03T12:34:56.Z", TextReading::Bad, {}},
        {"2024-02-03T12:34:56 Z", TextReading::Bad, {}},
        {"2024-02-03T12", TextReading::Bad, {}},
        {"2024-02", TextReading::Bad, {}},
        {"1904-01-01T00:00:00Z", TextReading::Bad, {}},
        {"0000-00-00T00:00:00Z", TextReading::Bad, {}},
        {"yesterday", TextReading::Bad, {}},
    };
    for (const IsoCase& c : cases) {
        const TimeText text = ReadIsoTime(c.text);
        EXPECT_EQ(text.reading, c.reading) << c.text;
        // As with EXIF, the time has a meaning only for a Found reading.
        if (c.reading == TextReading::Found) {
            EXPECT_EQ(text.time, c.time) << c.text;
        }
    }
}

}  // namespace

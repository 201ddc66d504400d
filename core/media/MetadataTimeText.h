#pragma once

#include "core/media/RecordedTime.h"

#include <cstdint>
#include <string_view>

// What a metadata field said: nothing (empty, or the blanks and zeros that
// EXIF writes for an unknown time), something that is no time (then the
// file is taken at its word: no date, no guess), or a time.
enum class TextReading { Absent, Bad, Found };

struct TimeText {
    TextReading reading = TextReading::Absent;
    RecordedTime time;  // valid when Found
};

// An EXIF date and time, "YYYY:MM:DD HH:MM:SS" (NULs and blanks at the end
// ignored), with the sub-seconds (SubSecTime*: digits, the first being
// tenths) and the offset (OffsetTime*: "+HH:MM") that belong to it; either
// may be empty. Local time without an offset. A bad sub-second or offset
// makes the whole reading bad.
TimeText ReadExifTime(std::string_view dateTime, std::string_view subSeconds, std::string_view offset);

// An ISO 8601 date and time as XMP and QuickTime write them:
// "YYYY-MM-DDThh:mm[:ss[.fff…]][Z|±hh:mm|±hhmm|±hh]", or a date alone
// "YYYY-MM-DD". Local time without a zone.
TimeText ReadIsoTime(std::string_view text);

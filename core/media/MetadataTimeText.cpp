/*
 * Turns the time texts found in photo and video metadata into a RecordedTime, one reader for
 * EXIF's separate fields and one for a single ISO-style text. Both first set aside texts that
 * record nothing, then check the fixed positions, then add fraction and zone through the same
 * helpers. A malformed optional part makes the whole text Bad instead of being dropped. Both end
 * in Found, where the assembled fields are checked as a real time.
 */
#include "core/media/MetadataTimeText.h"

#include <optional>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view TrimEnd(std::string_view text)
{
    // Fields may be padded with NULs as well as blanks, and either would upset the exact length
    // tests.
    while (!text.empty() && (text.back() == '\0' || text.back() == ' ')) {
        text.remove_suffix(1);
    }
    return text;
}

std::string_view Trim(std::string_view text)
{
    text = TrimEnd(text);
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    return text;
}

// EXIF's way of saying "unknown": blanks and colons, or zeros.
bool IsUnknownExifTime(std::string_view text)
{
    // An empty text counts as unknown too, since nothing is found in it.
    return text.find_first_not_of(" :0") == std::string_view::npos;
}

// A fixed number of digits at `at`.
std::optional<int> Digits(std::string_view text, std::size_t at, std::size_t count)
{
    if (at + count > text.size()) {
        return std::nullopt;
    }
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (!IsDigit(text[i])) {
            return std::nullopt;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Digits of a fraction of a second: the first nine kept, more ignored.
std::optional<std::int32_t> Fraction(std::string_view digits)
{
    // A fraction needs at least one digit, so an ISO time ending in "56." is bad.
    if (digits.empty()) {
        return std::nullopt;
    }
    std::int32_t nanoseconds = 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (!IsDigit(digits[i])) {
            return std::nullopt;
        }
        // Digits past the ninth are cut off, not rounded, but must still be digits. Nine of them
        // fit in 32 bits.
        if (i < 9) {
            nanoseconds = nanoseconds * 10 + (digits[i] - '0');
        }
    }
    // Scales a short fraction up to nanoseconds: "25" becomes 250000000.
    for (std::size_t i = digits.size(); i < 9; ++i) {
        nanoseconds *= 10;
    }
    return nanoseconds;
}

// "+hh:mm", "+hhmm" or "+hh" (or "-"): minutes east of UTC, within the
// range any clock uses.
std::optional<int> Offset(std::string_view text)
{
    if (text.empty() || (text.front() != '+' && text.front() != '-')) {
        return std::nullopt;
    }
    // The sign is kept apart from the hours, since "-00:30" would lose it in a zero hour; it gives
    // -30.
    const int sign = text.front() == '-' ? -1 : 1;
    text.remove_prefix(1);
    std::optional<int> hours = Digits(text, 0, 2);
    std::optional<int> minutes;
    // The length picks the form, and any other length leaves the minutes empty and fails below.
    // "+09:30" gives 9 * 60 + 30 = 570.
    if (text.size() == 2) {
        minutes = 0;
    } else if (text.size() == 4) {
        minutes = Digits(text, 2, 2);
    } else if (text.size() == 5 && text[2] == ':') {
        minutes = Digits(text, 3, 2);
    }
    if (!hours || !minutes || *minutes > 59) {
        return std::nullopt;
    }
    const int total = *hours * 60 + *minutes;
    if (total > kLargestOffsetMinutes) {
        return std::nullopt;
    }
    return sign * total;
}

TimeText Bad()
{
    return TimeText{TextReading::Bad, {}};
}

TimeText Found(const RecordedTime& time)
{
    // The readers check only digits and layout, which 2024:02:30 would pass.
    return IsValidRecordedTime(time) ? TimeText{TextReading::Found, time} : Bad();
}

}  // namespace

TimeText ReadExifTime(std::string_view dateTime, std::string_view subSeconds, std::string_view offset)
{
    // Only the end is trimmed, because the fields are read at fixed positions from the start.
    dateTime = TrimEnd(dateTime);
    // Comes before the layout test, so that a blank or zero time counts as nothing recorded and
    // not as Bad.
    if (IsUnknownExifTime(dateTime)) {
        return {};
    }
    // "YYYY:MM:DD HH:MM:SS"; some writers put dashes in the date.
    if (dateTime.size() != 19 || dateTime[10] != ' ' || dateTime[13] != ':' || dateTime[16] != ':' ||
        dateTime[4] != dateTime[7] || (dateTime[4] != ':' && dateTime[4] != '-')) {
        return Bad();
    }
    // The length is known to be 19 here, so Digits can fail only on a character that is not a
    // digit.
    const auto year = Digits(dateTime, 0, 4);
    const auto month = Digits(dateTime, 5, 2);
    const auto day = Digits(dateTime, 8, 2);
    const auto hour = Digits(dateTime, 11, 2);
    const auto minute = Digits(dateTime, 14, 2);
    const auto second = Digits(dateTime, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second) {
        return Bad();
    }
    RecordedTime time;
    time.civil = {*year, *month, *day, *hour, *minute, *second};

    subSeconds = Trim(subSeconds);
    if (!subSeconds.empty()) {
        const std::optional<std::int32_t> nanoseconds = Fraction(subSeconds);
        if (!nanoseconds) {
            return Bad();
        }
        time.nanoseconds = *nanoseconds;
    }
    offset = Trim(offset);
    // "00:00" without a sign counts as unknown and leaves the zone as it was; "+00:00" is a real
    // offset of zero.
    if (!offset.empty() && !IsUnknownExifTime(offset)) {
        const std::optional<int> minutes = Offset(offset);
        if (!minutes) {
            return Bad();
        }
        time.zone = RecordedZone::Offset;
        time.offsetMinutes = *minutes;
    }
    return Found(time);
}

TimeText ReadIsoTime(std::string_view text)
{
    text = Trim(text);
    if (text.empty()) {
        return {};
    }
    // The length is tested first, so the two characters looked at exist.
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') {
        return Bad();
    }
    const auto year = Digits(text, 0, 4);
    const auto month = Digits(text, 5, 2);
    const auto day = Digits(text, 8, 2);
    if (!year || !month || !day) {
        return Bad();
    }
    RecordedTime time;
    time.civil.year = *year;
    time.civil.month = *month;
    time.civil.day = *day;
    if (text.size() == 10) {
        // Marks the zero hour and minute as absent, not as midnight.
        time.hasTimeOfDay = false;
        return Found(time);
    }
    // "Thh:mm", then optional ":ss" and ".fff…".
    if (text.size() < 16 || (text[10] != 'T' && text[10] != ' ') || text[13] != ':') {
        return Bad();
    }
    const auto hour = Digits(text, 11, 2);
    const auto minute = Digits(text, 14, 2);
    if (!hour || !minute) {
        return Bad();
    }
    time.civil.hour = *hour;
    time.civil.minute = *minute;
    // Just past "YYYY-MM-DDThh:mm". From here the position moves over each optional part found,
    // and what remains is the zone.
    std::size_t at = 16;
    if (at < text.size() && text[at] == ':') {
        const auto second = Digits(text, at + 1, 2);
        if (!second) {
            return Bad();
        }
        time.civil.second = *second;
        at += 3;
        // Tested only after seconds, so a fraction of a minute such as "12:34.5" ends up as a zone
        // and fails.
        if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
            std::size_t end = at + 1;
            // The end of the digits must be found first, because Fraction refuses other characters
            // and a zone may follow, as in ".5+09:00".
            while (end < text.size() && IsDigit(text[end])) {
                ++end;
            }
            const std::optional<std::int32_t> nanoseconds = Fraction(text.substr(at + 1, end - at - 1));
            if (!nanoseconds) {
                return Bad();
            }
            time.nanoseconds = *nanoseconds;
            at = end;
        }
    }
    // Whatever is left must be a complete zone, so stray text at the end makes the time Bad. With
    // nothing left, the zone keeps its default.
    const std::string_view zone = text.substr(at);
    if (zone == "Z") {
        time.zone = RecordedZone::Utc;
    } else if (!zone.empty()) {
        const std::optional<int> minutes = Offset(zone);
        if (!minutes) {
            return Bad();
        }
        time.zone = RecordedZone::Offset;
        time.offsetMinutes = *minutes;
    }
    return Found(time);
}

/*
 * Searches a file name for a date written in one of a fixed table of layouts. FindNameDate takes
 * the patterns in table order and slides each along the whole name, so an earlier pattern wins
 * even where a later one would match further left. MayStartAt rules out positions by the byte
 * before them, then MatchAt reads prefix and layout; digits that make no real date just let the
 * search go on.
 */
#include "core/media/NameDate.h"

#include "core/names/AsciiCase.h"

#include <array>

namespace {

// The order decides which index is reported: IMG_20240203_101112 also fits the bare
// YYYYMMDD_hhmmss layout from its fifth character, so the prefixed patterns have to come before
// the bare ones.
constexpr std::array<NameDatePattern, 10> kPatterns{{
    // Checked first: its nine digits after the date would otherwise read as
    // nothing, and it is the one kept in UTC.
    {"PXL_YYYYMMDD_HHMMSSmmm", "PXL_", "YYYYMMDD_hhmmssfff", RecordedZone::Utc},
    {"IMG-YYYYMMDD-WAnnnn", "IMG-", "YYYYMMDD-WAnnnn", RecordedZone::Local},
    {"VID-YYYYMMDD-WAnnnn", "VID-", "YYYYMMDD-WAnnnn", RecordedZone::Local},
    {"Screenshot_YYYY-MM-DD-HH-MM-SS", "Screenshot_", "YYYY-MM-DD-hh-mm-ss", RecordedZone::Local},
    {"Screenshot_YYYYMMDD-HHMMSS", "Screenshot_", "YYYYMMDD-hhmmss", RecordedZone::Local},
    {"IMG_YYYYMMDD_HHMMSS", "IMG_", "YYYYMMDD_hhmmss", RecordedZone::Local},
    {"VID_YYYYMMDD_HHMMSS", "VID_", "YYYYMMDD_hhmmss", RecordedZone::Local},
    {"YYYYMMDD_HHMMSS", "", "YYYYMMDD_hhmmss", RecordedZone::Local},
    {"YYYY-MM-DD HH.MM.SS", "", "YYYY-MM-DD hh.mm.ss", RecordedZone::Local},
    {"YYYY-MM-DD_HH-MM-SS", "", "YYYY-MM-DD_hh-mm-ss", RecordedZone::Local},
}};

// Works on raw bytes of any encoding: bytes above 0x7F are simply no digits here, while
// std::isdigit is undefined for negative values.
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// These letters cannot stand for themselves in a layout. That is why the prefix is kept apart: the
// M of "IMG_" would otherwise be read as a month digit.
bool IsField(char c)
{
    switch (c) {
    case 'Y':
    case 'M':
    case 'D':
    case 'h':
    case 'm':
    case 's':
    case 'f':
    case 'n':
        return true;
    default:
        return false;
    }
}

// The layout matched at `start`: its fields added up digit by digit.
std::optional<RecordedTime> MatchAt(std::string_view name, std::size_t start, const NameDatePattern& pattern)
{
    const std::string_view prefix = pattern.prefix;
    const std::string_view layout = pattern.layout;
    // The subtraction cannot wrap, since the caller passes a start within the name. Past this
    // check both loops below stay in bounds.
    if (name.size() - start < prefix.size() + layout.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (FoldAsciiCase(name[start + i]) != FoldAsciiCase(prefix[i])) {
            return std::nullopt;
        }
    }
    start += prefix.size();
    RecordedTime time;
    time.zone = pattern.zone;
    time.hasTimeOfDay = false;
    int fractionDigits = 0;
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const char want = layout[i];
        const char have = name[start + i];
        if (!IsField(want)) {
            // Literals in the layout are compared exactly, unlike the prefix:
            // "img-20240203-WA0001" matches, "IMG-20240203-wa0001" does not.
            if (have != want) {
                return std::nullopt;
            }
            continue;
        }
        if (!IsDigit(have)) {
            return std::nullopt;
        }
        const int digit = have - '0';
        // Relies on the field starting at zero: the digits of 2024 make 2, 20, 202, 2024.
        const auto add = [digit](int& field) { field = field * 10 + digit; };
        switch (want) {
        case 'Y':
            add(time.civil.year);
            break;
        case 'M':
            add(time.civil.month);
            break;
        case 'D':
            add(time.civil.day);
            break;
        case 'h':
            add(time.civil.hour);
            time.hasTimeOfDay = true;
            break;
        case 'm':
            add(time.civil.minute);
            break;
        case 's':
            add(time.civil.second);
            break;
        case 'f':
            time.nanoseconds = time.nanoseconds * 10 + digit;
            ++fractionDigits;
            break;
        default:  // a counter's digits say nothing about the date
            break;
        }
    }
    // Scales the fraction to nanoseconds: 345 read from three digits is multiplied by ten six
    // times, giving 345,000,000. Without a fraction the value stays 0.
    for (int i = fractionDigits; i < 9; ++i) {
        time.nanoseconds *= 10;
    }
    // A date is never the start or the end of a longer number, but a counter
    // may run on.
    const std::size_t end = start + layout.size();
    if (layout.back() != 'n' && end < name.size() && IsDigit(name[end])) {
        return std::nullopt;
    }
    if (!IsValidRecordedTime(time)) {
        return std::nullopt;
    }
    return time;
}

// Where a layout may begin: not inside a number, and one that begins with a
// letter not inside a word (so "xIMG_..." is not "IMG_...").
bool MayStartAt(std::string_view name, std::size_t start, const NameDatePattern& pattern)
{
    if (start == 0) {
        return true;
    }
    const char before = name[start - 1];
    if (IsDigit(before)) {
        return false;
    }
    // A bare date may follow a letter, so "trip20240203_101112" is still found.
    return pattern.prefix.empty() || !IsAsciiLetter(before);
}

}  // namespace

std::span<const NameDatePattern> NameDatePatterns()
{
    return kPatterns;
}

std::optional<NameDate> FindNameDate(std::string_view name)
{
    for (std::size_t index = 0; index < kPatterns.size(); ++index) {
        const NameDatePattern& pattern = kPatterns[index];
        const std::size_t length = pattern.prefix.size() + pattern.layout.size();
        // Written as a sum because name.size() - length would wrap for a name shorter than the
        // pattern.
        for (std::size_t start = 0; start + length <= name.size(); ++start) {
            if (!MayStartAt(name, start, pattern)) {
                continue;
            }
            if (const std::optional<RecordedTime> time = MatchAt(name, start, pattern)) {
                return NameDate{*time, index};
            }
        }
    }
    return std::nullopt;
}

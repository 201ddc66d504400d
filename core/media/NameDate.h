#pragma once

#include "core/media/RecordedTime.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

// One way cameras, phones and apps write the date into a file name.
struct NameDatePattern {
    // How people know it, e.g. "PXL_YYYYMMDD_HHMMSSmmm".
    std::string_view name;
    // What the name has before the date, as it is (letters in either case).
    std::string_view prefix;
    // The date: Y M D year, month and day digits, h m s hour, minute and
    // second digits, f digits of a fraction of a second, n digits of a
    // counter (more may follow); anything else is that character itself.
    std::string_view layout;
    // The clock the maker writes: most write local time, Pixel phones UTC.
    RecordedZone zone;
};

// The known patterns, in the order they are tried.
std::span<const NameDatePattern> NameDatePatterns();

// A date found in a name, and the pattern (an index into NameDatePatterns).
struct NameDate {
    RecordedTime time;
    std::size_t pattern = 0;
};

// The date and time a file's name records. A pattern matches anywhere in the
// name, but never inside a longer run of digits, nor one that begins with a
// letter inside a word; a pattern without hours gives a date alone. Only a
// real date and time counts (see IsValidRecordedTime): a counter
// (DSC_0001.JPG), a version number or any other digits are no date. The
// name is raw bytes in any encoding.
std::optional<NameDate> FindNameDate(std::string_view name);

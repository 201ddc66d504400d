/*
 * Finds the first test that a typed date or time fails. The text is split at its first two
 * separators and each part is tested as an integer; only then does the full parser judge the whole
 * text, so its refusal means the parts were integers.
 */
#include "core/dates/EntryCheck.h"

#include "core/dates/DateTimeText.h"
#include "core/dates/IntegerText.h"

namespace {

// Tests 1 to 5, shared by both checks: three integer parts around two separators.
EntryCheck CheckThreeIntegerParts(std::string_view text, char separator)
{
    const std::size_t first = text.find(separator);
    if (first == std::string_view::npos) {
        return EntryCheck::NoSeparator;
    }
    const std::string_view partA = text.substr(0, first);
    const std::string_view rest = text.substr(first + 1);
    const std::size_t second = rest.find(separator);
    if (second == std::string_view::npos) {
        return EntryCheck::NoSecondSeparator;
    }
    const std::string_view partB = rest.substr(0, second);
    // Runs to the end of the text, so "2024/5/6/" leaves "6/" here and gives RestNotInteger.
    const std::string_view partC = rest.substr(second + 1);
    if (!ParseIntegerText(partA)) {
        return EntryCheck::FirstPartNotInteger;
    }
    if (!ParseIntegerText(partB)) {
        return EntryCheck::SecondPartNotInteger;
    }
    if (!ParseIntegerText(partC)) {
        return EntryCheck::RestNotInteger;
    }
    return EntryCheck::Valid;
}

}  // namespace

EntryCheck CheckDateText(std::string_view text, int currentYear)
{
    if (const EntryCheck check = CheckThreeIntegerParts(text, '/'); check != EntryCheck::Valid) {
        return check;
    }
    // The integer test also takes signs and "$" hexadecimal, which the parser refuses: "$7E8/5/6"
    // fails only here.
    return ParseDateText(text, currentYear) ? EntryCheck::Valid : EntryCheck::NotARealDateOrTime;
}

EntryCheck CheckTimeText(std::string_view text)
{
    if (const EntryCheck check = CheckThreeIntegerParts(text, ':'); check != EntryCheck::Valid) {
        return check;
    }
    return ParseTimeText(text) ? EntryCheck::Valid : EntryCheck::NotARealDateOrTime;
}

/*
 * Both checks split the text at its separators and test the parts as integers, then let the parser
 * judge the whole, so the code returned is that of the earliest failing test.
 */
#include "core/EntryCheck.h"

#include "core/DateTimeText.h"
#include "core/IntegerText.h"

namespace {

// Tests 1 to 5, shared by both checks: three integer parts around two separators.
int CheckThreeIntegerParts(std::string_view text, char separator)
{
    const std::size_t first = text.find(separator);
    if (first == std::string_view::npos) {
        return 1;
    }
    const std::string_view partA = text.substr(0, first);
    const std::string_view rest = text.substr(first + 1);
    const std::size_t second = rest.find(separator);
    // Both separators are sought before any part is tested, so "x/5" gives 2, not 3.
    if (second == std::string_view::npos) {
        return 2;
    }
    const std::string_view partB = rest.substr(0, second);
    // A third separator stays in this part, for the integer test to judge.
    const std::string_view partC = rest.substr(second + 1);
    if (!ParseIntegerText(partA)) {
        return 3;
    }
    if (!ParseIntegerText(partB)) {
        return 4;
    }
    if (!ParseIntegerText(partC)) {
        return 5;
    }
    return 0;
}

}  // namespace

int CheckDateText(std::string text, int currentYear)
{
    if (const int code = CheckThreeIntegerParts(text, '/'); code != 0) {
        return code;
    }
    return ParseDateText(text, currentYear) ? 0 : 6;
}

int CheckTimeText(std::string text)
{
    if (const int code = CheckThreeIntegerParts(text, ':'); code != 0) {
        return code;
    }
    return ParseTimeText(text) ? 0 : 6;
}

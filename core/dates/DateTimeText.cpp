/*
 * Reads dates and times with one scanner that only moves forward and is shared by a date scan and
 * a time scan. A combined text is read by running the date scan and then letting the time scan go
 * on from where it stopped. The scans do not object to text left behind them; the public functions
 * do that by testing for the end. A failure gives no value at all, not a partial one.
 */
#include "core/dates/DateTimeText.h"

#include "core/names/AsciiCase.h"

namespace {

constexpr char kDateSeparator = '/';
constexpr char kTimeSeparator = ':';

// Keeps a view, not a copy, so the text must outlive the scanner. A failed Char or Word may still
// have moved past blanks, but past nothing else.
class TextScanner {
public:
    explicit TextScanner(std::string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ == text_.size(); }

    void SkipBlanks()
    {
        while (pos_ < text_.size() && text_[pos_] == ' ') {
            ++pos_;
        }
    }

    // Digits are taken only while the value so far is below 1000, which caps a
    // number at four significant digits; the leftover digit then fails the text.
    std::optional<int> Number()
    {
        SkipBlanks();
        const std::size_t start = pos_;
        int value = 0;
        // 999 may still take a digit, so the result is at most 9999 and cannot overflow: "12345"
        // gives 1234 and leaves "5", while "00012" gives 12.
        while (pos_ < text_.size() && IsDigit(text_[pos_]) && value < 1000) {
            value = value * 10 + (text_[pos_] - '0');
            ++pos_;
        }
        if (pos_ == start) {
            return std::nullopt;
        }
        return value;
    }

    bool Char(char c)
    {
        SkipBlanks();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    // Case-insensitive ASCII word, after blanks.
    bool Word(std::string_view word)
    {
        SkipBlanks();
        // The position never passes the end, so this unsigned subtraction cannot wrap.
        if (text_.size() - pos_ < word.size()) {
            return false;
        }
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (FoldAsciiCase(text_[pos_ + i]) != FoldAsciiCase(word[i])) {
                return false;
            }
        }
        // Moves only after a full match, so a failed try for "AM" leaves the text in place for
        // "PM".
        pos_ += word.size();
        return true;
    }

private:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    std::string_view text_;
    std::size_t pos_ = 0;
};

std::optional<CivilDate> ScanDate(TextScanner& scanner, int currentYear)
{
    const auto first = scanner.Number();
    if (!first || !scanner.Char(kDateSeparator)) {
        return std::nullopt;
    }
    const auto second = scanner.Number();
    if (!second) {
        return std::nullopt;
    }
    // Two numbers mean month and day; a second separator makes them year and month. With
    // currentYear 2024, "5/6" is 2024-05-06 and "5/6/7" is 2005-06-07.
    int year = currentYear;
    int month = *first;
    int day = *second;
    if (scanner.Char(kDateSeparator)) {
        const auto third = scanner.Number();
        if (!third) {
            return std::nullopt;
        }
        year = *first;
        month = *second;
        day = *third;
        if (year <= 99) {
            year += currentYear / 100 * 100;
        }
        // The result is ignored because this separator is optional. After only two numbers it is
        // not: "5/6/" fails for lack of a third.
        scanner.Char(kDateSeparator);
    }
    // Without this, blanks after a date alone would keep AtEnd false and be taken for the start of
    // a time.
    scanner.SkipBlanks();
    if (year < 1 || year > 9999 || !IsValidDate(year, month, day)) {
        return std::nullopt;
    }
    return CivilDate{year, month, day};
}

// Returns -1 when no designator is found, otherwise the hour it adds.
int ScanDayHalf(TextScanner& scanner)
{
    if (scanner.Word("AM")) {
        return 0;
    }
    if (scanner.Word("PM")) {
        return 12;
    }
    return -1;
}

std::optional<TimeOfDay> ScanTime(TextScanner& scanner)
{
    int baseHour = ScanDayHalf(scanner);
    const auto hour = scanner.Number();
    if (!hour) {
        return std::nullopt;
    }
    TimeOfDay time{*hour, 0, 0};
    if (scanner.Char(kTimeSeparator)) {
        const auto minute = scanner.Number();
        if (!minute) {
            return std::nullopt;
        }
        time.minute = *minute;
        if (scanner.Char(kTimeSeparator)) {
            const auto second = scanner.Number();
            if (!second) {
                return std::nullopt;
            }
            time.second = *second;
        }
    }
    // Looked for here only if none stood in front, so in "AM 5 PM" the "PM" is left over and fails
    // the text.
    if (baseHour < 0) {
        baseHour = ScanDayHalf(scanner);
    }
    if (baseHour >= 0) {
        if (time.hour == 0 || time.hour > 12) {
            return std::nullopt;
        }
        // The remainder turns 12 into 0 first: 12 AM is 0, 12 PM is 12 and 5 PM is 17. The range
        // test above keeps 13 PM from passing as 1 PM.
        time.hour = time.hour % 12 + baseHour;
    }
    scanner.SkipBlanks();
    // Lower bounds need no test, since Number takes no sign.
    if (time.hour > 23 || time.minute > 59 || time.second > 59) {
        return std::nullopt;
    }
    return time;
}

}  // namespace

std::optional<CivilDate> ParseDateText(std::string_view text, int currentYear)
{
    TextScanner scanner(text);
    const auto date = ScanDate(scanner, currentYear);
    if (!date || !scanner.AtEnd()) {
        return std::nullopt;
    }
    return date;
}

std::optional<TimeOfDay> ParseTimeText(std::string_view text)
{
    TextScanner scanner(text);
    const auto time = ScanTime(scanner);
    if (!time || !scanner.AtEnd()) {
        return std::nullopt;
    }
    return time;
}

std::optional<DateTime> ParseDateTimeText(std::string_view text, int currentYear)
{
    TextScanner scanner(text);
    const auto date = ScanDate(scanner, currentYear);
    if (!date) {
        return std::nullopt;
    }
    // Stays at midnight when the text ends after the date.
    TimeOfDay time;
    if (!scanner.AtEnd()) {
        const auto scanned = ScanTime(scanner);
        if (!scanned || !scanner.AtEnd()) {
            return std::nullopt;
        }
        time = *scanned;
    }
    return DateTime{date->year, date->month, date->day, time.hour, time.minute, time.second, 0};
}

/*
 * Splits a mask into patterns once and then tests names against them. The constructor sorts each
 * pattern by shape into plain names, endings after a leading star, or general wildcards. Matches
 * tries the hash look-ups first and runs the wildcard matcher only when they fail. Both routes
 * must agree on case folding and on treating a UTF-8 sequence as one character.
 */
#include "core/names/FileMask.h"

#include "core/names/AsciiCase.h"

#include <algorithm>

namespace {

constexpr char kPatternSeparator = ';';

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Length of the UTF-8 sequence starting at text[pos]; 1 for a stray byte.
std::size_t CharacterLength(std::string_view text, std::size_t pos)
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 1;
    if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    } else if (lead >= 0xE0) {
        length = lead <= 0xEF ? 3 : 1;
    } else if (lead >= 0xC2) {
        length = 2;
    }
    if (pos + length > text.size()) {
        return 1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[pos + i]) & 0xC0) != 0x80) {
            return 1;
        }
    }
    return length;
}

// Greedy wildcard match that backtracks only to the last "*": O(n * m) at
// worst, never exponential.
bool WildcardMatch(std::string_view pattern, std::string_view name)
{
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starPattern = std::string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starPattern = ++p;
            starName = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n += CharacterLength(name, n);
        } else if (p < pattern.size() && FoldAsciiCase(pattern[p]) == FoldAsciiCase(name[n])) {
            ++p;
            ++n;
        } else if (starPattern != std::string_view::npos) {
            // Lets the last star take one more character and retries from there. With "a*bc" and
            // "abbc", the first b matches but the next is not c, so the star takes the first b and
            // "bc" then fits.
            p = starPattern;
            starName += CharacterLength(name, starName);
            n = starName;
        } else {
            return false;
        }
    }
    // Stars left over match an empty run, as in "abc*" against "abc".
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

bool PatternMatches(std::string_view pattern, std::string_view name)
{
    if (WildcardMatch(pattern, name)) {
        return true;
    }
    // "name.*" also stands for "name" without any extension.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*") {
        return WildcardMatch(pattern.substr(0, pattern.size() - 2), name);
    }
    return false;
}

// "*", "**", "*.*": stars alone, optionally followed by ".*". A pattern that
// merely matches the empty name, such as ".*", is not one of them.
bool MatchesEveryName(std::string_view pattern)
{
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*") {
        pattern.remove_suffix(2);
    }
    // After the suffix is cut, "*.*" leaves "*" and qualifies; "*.*.*" leaves "*.*", whose dot
    // disqualifies it, since it does need a dot in the name.
    return !pattern.empty() && pattern.find_first_not_of('*') == std::string_view::npos;
}

// Folding keeps the byte count, so a length taken from an unfolded ending also fits the folded
// name.
std::string Folded(std::string_view text)
{
    std::string folded(text);
    std::transform(folded.begin(), folded.end(), folded.begin(), FoldAsciiCase);
    return folded;
}

bool HasWildcard(std::string_view text)
{
    return text.find_first_of("*?") != std::string_view::npos;
}

}  // namespace

FileMask::FileMask(std::string_view text)
{
    while (true) {
        const std::size_t end = text.find(kPatternSeparator);
        const std::string_view pattern = Trimmed(text.substr(0, end));
        if (!pattern.empty()) {
            if (MatchesEveryName(pattern)) {
                matchesEverything_ = true;  // no need to look at names
            }
            const std::string_view ending = pattern.substr(1);
            if (!HasWildcard(pattern)) {
                names_.insert(Folded(pattern));
            } else if (pattern.front() == '*' && !ending.empty() && !HasWildcard(ending) &&
                       static_cast<unsigned char>(ending.front()) < 0x80) {
                // The star stops at character boundaries; an ending that
                // starts with an ASCII byte can only start at one.
                if (std::find(endingLengths_.begin(), endingLengths_.end(), ending.size()) == endingLengths_.end()) {
                    endingLengths_.push_back(ending.size());
                }
                endings_.insert(Folded(ending));
            } else {
                // Stored unfolded, because WildcardMatch folds both sides as it compares.
                patterns_.emplace_back(pattern);
            }
        }
        // Must come before remove_prefix: npos + 1 wraps to 0, so nothing would be removed and the
        // loop would never end.
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
}

bool FileMask::Matches(std::string_view name) const
{
    if (matchesEverything_) {
        return true;
    }
    if (!names_.empty() || !endings_.empty()) {
        const std::string folded = Folded(name);
        if (names_.find(std::string_view(folded)) != names_.end()) {
            return true;
        }
        for (const std::size_t length : endingLengths_) {
            // The length check keeps the subtraction from wrapping. Equal lengths are allowed, so
            // "*.txt" matches ".txt" with an empty star.
            if (length <= folded.size() &&
                endings_.find(std::string_view(folded).substr(folded.size() - length)) != endings_.end()) {
                return true;
            }
        }
    }
    for (const auto& pattern : patterns_) {
        if (PatternMatches(pattern, name)) {
            return true;
        }
    }
    return false;
}

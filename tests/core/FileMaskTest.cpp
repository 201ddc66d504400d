#include "core/FileMask.h"
#include "core/AsciiCase.h"
#include "core/NameSorter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The browser's order spelled out character by character, as the reference
// the keyed sort must agree with.
bool NameLess(const std::string& a, const std::string& b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(FoldAsciiCase(a[i]));
        const auto y = static_cast<unsigned char>(FoldAsciiCase(b[i]));
        if (x != y) {
            return x < y;
        }
    }
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

TEST(FileMask, MatchesLikeTheClassicFileDialog)
{
    struct Case {
        const char* mask;
        const char* name;
        bool matches;
    };
    static const std::string kSixtyAs(60, 'a');
    const Case cases[] = {
        {"*.*", "readme", true},  // no dot needed
        {"*.*", "archive.tar.gz", true},
        {"*", ".profile", true},
        {"*.txt", "a.TXT", true},  // ASCII case is ignored
        {"*.txt", "a.txt.bak", false},
        {"*.txt;*.doc", "b.doc", true},
        {" *.txt ; *.doc ", "b.doc", true},  // blanks around patterns
        {"*.txt;", "a.txt", true},
        {"", "a.txt", false},  // no pattern lists nothing
        {" ; ", "a.txt", false},
        {"read*.*", "readme", true},  // "x.*" also stands for "x"
        {"readme.*", "readme", true},
        {"readme.*", "readme.md", true},
        {"readme.*", "readmeX", false},
        {"?.txt", "a.txt", true},
        {"?.txt", "ab.txt", false},
        {"?.txt", "日.txt", true},  // "?" is one character, not one byte
        {"??.txt", "日.txt", false},
        {"日*", "日付.txt", true},
        {"*a*a*a*a*a*b", kSixtyAs.c_str(), false},  // no exponential backtracking
        {"a*b?c", "axxbyc", true},
        {"a*b?c", "axxbc", false},
        {"[ab].txt", "[ab].txt", true},               // brackets are plain characters
        {"\x93\xfa*", "\x93\xfa\x95\x74.txt", true},  // raw Shift-JIS bytes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileMask(c.mask).Matches(c.name), c.matches) << '"' << c.mask << "\" ~ \"" << c.name << '"';
    }
}

TEST(FileMask, ManyPatternsMatchAsEachAloneWould)
{
    // Plain names and "*ending" patterns are looked up in sets; every other
    // pattern is tried in turn. Together they must agree with the patterns
    // one at a time, whatever shape each has.
    const std::vector<std::string> patterns = {"readme", "README.TXT", "*.txt", "*.Doc",    "*日本", "*\x95\x74",
                                               "?.c",    "a*b",        "x.*",   "*.tar.gz", "*z",    "mixed*.?",
                                               "日付",   "*.",         "*.*.*", "Makefile"};
    const std::vector<std::string> names = {
        "readme", "ReadMe", "readme.txt",       "a.TXT", "b.doc", "c.DOC",    "x", "x.y",      "ab",   "acb",
        "日本",   "の日本", "\x93\xfa\x95\x74", "k.c",   "kk.c",  "a.tar.gz", "z", "mixed1.q", "日付", "日付.txt",
        "dot.",   "a.b.c",  "makefile"};
    std::string joined;
    for (const std::string& pattern : patterns) {
        joined += pattern + ";";
    }
    const FileMask all(joined);
    for (const std::string& name : names) {
        bool any = false;
        for (const std::string& pattern : patterns) {
            any = any || FileMask(pattern).Matches(name);
        }
        EXPECT_EQ(all.Matches(name), any) << name;
    }
    // Thousands of endings, as a mask pasted from a list of file types.
    std::string many;
    for (int i = 0; i < 16000; ++i) {
        many += "*.e" + std::to_string(i) + ";";
    }
    const FileMask huge(many);
    EXPECT_TRUE(huge.Matches("file.E15999"));
    EXPECT_TRUE(huge.Matches("file.e0"));
    EXPECT_FALSE(huge.Matches("file.e16000"));
    EXPECT_FALSE(huge.Matches("file.txt"));
}

TEST(FileMask, KnowsWhenItMatchesEverything)
{
    EXPECT_TRUE(FileMask("*.*").MatchesEverything());
    EXPECT_TRUE(FileMask("*.txt; *").MatchesEverything());
    EXPECT_FALSE(FileMask("*.*.*").MatchesEverything());
    EXPECT_FALSE(FileMask("*.txt").MatchesEverything());
    EXPECT_FALSE(FileMask("").MatchesEverything());
}

TEST(NameOrder, SortsWithoutRegardToAsciiCase)
{
    NameList names = {"b.txt", "A.txt", "a.txt", "C", "_x", "10", "9", "日本", "B.txt"};
    SortNames(names);
    const std::vector<std::string> expected = {"10", "9", "_x", "A.txt", "a.txt", "B.txt", "b.txt", "C", "日本"};
    EXPECT_EQ(names.ToStrings(), expected);
}

TEST(NameSorter, AgreesWithNameLess)
{
    // Integers packed from the folded names decide most comparisons, taken
    // past the bytes all names share; ties go byte by byte. With and without
    // upper-case letters, with and without a long shared start, the order
    // must be the reference order.
    for (const bool withUpperCase : {true, false}) {
        for (const std::string shared : {"", "a shared start, longer than eight bytes/"}) {
            std::vector<std::string> expected;
            NameList names;
            const char alphabet[] = {'a', withUpperCase ? 'B' : 'c', 'b', withUpperCase ? 'A' : 'd', '_', '0', '\xe6',
                                     '.'};
            for (int i = 0; i < 4096; ++i) {
                std::string name = shared;
                for (int n = i; n > 0; n /= 8) {
                    name.push_back(alphabet[n % 8]);
                }
                names.Add(name);
                expected.push_back(name);
            }
            std::stable_sort(expected.begin(), expected.end(), NameLess);
            SortNames(names);
            EXPECT_EQ(names.ToStrings(), expected) << "with upper case: " << withUpperCase << ", shared: " << shared;
        }
    }
}

}  // namespace

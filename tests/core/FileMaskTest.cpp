#include "core/names/FileMask.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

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
        {".*", "a.txt", false},  // only names that begin with a dot, and those are hidden
        {".*", "b", false},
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
}

TEST(FileMask, KnowsWhenItMatchesEverything)
{
    EXPECT_TRUE(FileMask("*.*").MatchesEverything());
    EXPECT_TRUE(FileMask("*.txt; *").MatchesEverything());
    EXPECT_FALSE(FileMask("*.*.*").MatchesEverything());
    EXPECT_FALSE(FileMask(".*").MatchesEverything());
    EXPECT_FALSE(FileMask("*.txt").MatchesEverything());
    EXPECT_FALSE(FileMask("").MatchesEverything());
}

// Thousands of endings, as a mask pasted from a list of file types.
struct ManyEndings {
    const char* ending;  // each pattern is "*." + ending + its number
    int count;
};

class HugeMaskTable : public testing::TestWithParam<ManyEndings> {};

TEST_P(HugeMaskTable, ThousandsOfEndingsStillFilter)
{
    const ManyEndings& c = GetParam();
    std::string many;
    for (int i = 0; i < c.count; ++i) {
        many += "*." + std::string(c.ending) + std::to_string(i) + ";";
    }
    const FileMask huge(many);
    const std::string ending = std::string("file.") + c.ending;
    EXPECT_TRUE(huge.Matches(ending + "0"));
    EXPECT_TRUE(huge.Matches(ending + std::to_string(c.count - 1)));
    std::string upper = ending + std::to_string(c.count - 1);
    for (char& ch : upper) {
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    EXPECT_TRUE(huge.Matches(upper));  // case does not count
    EXPECT_FALSE(huge.Matches(ending + std::to_string(c.count)));
    EXPECT_FALSE(huge.Matches("file.txt"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, HugeMaskTable, testing::Values(ManyEndings{"ext", 5000}, ManyEndings{"e", 16000}));

TEST(HugeMasks, LongTextsStillFilter)
{
    const std::string longText(100000, 'a');
    const FileMask longMask(longText);
    EXPECT_TRUE(longMask.Matches(longText));
    EXPECT_FALSE(longMask.Matches("a"));
    const FileMask stars(std::string(100000, '*'));
    EXPECT_TRUE(stars.Matches("anything"));
}

}  // namespace

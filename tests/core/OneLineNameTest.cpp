#include "core/names/OneLineName.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// One row of the table: the raw name and what each function must return for it. A name that needs
// no change has the same text three times.
struct NameCase {
    const char* what;
    std::string name;
    std::string oneLine;
    std::string escaped;
};

// Test output names the case instead of dumping its bytes.
void PrintTo(const NameCase& c, std::ostream* out)
{
    *out << c.what;
}

// Written as its three UTF-8 bytes, since the expected strings are compared byte by byte.
const std::string kMark = "\xEF\xBF\xBD";  // U+FFFD

class OneLineNameTable : public testing::TestWithParam<NameCase> {};

// Both checks are EXPECT, so a row that fails in one form still reports the other.
TEST_P(OneLineNameTable, ShowsTheNameOnOneLineInItsOwnOrder)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(OneLineName(c.name), c.oneLine) << c.what;
    EXPECT_EQ(EscapedName(c.name), c.escaped) << c.what;
}

// A valid but unwanted character becomes one mark however many bytes it takes: C2 85 gives one.
// Bytes that are not valid UTF-8 get one mark each, so 93 FA 95 74 gives three marks and then "t",
// as 74 is plain ASCII. Some literals are split in two because a hex escape would otherwise
// swallow a following letter such as "b". Tests are named by row number, since the descriptions
// hold spaces, which test names may not.
INSTANTIATE_TEST_SUITE_P(
    HostileNames, OneLineNameTable,
    testing::Values(
        NameCase{"plain", "a b.txt", "a b.txt", "a b.txt"}, NameCase{"Japanese", "日付.txt", "日付.txt", "日付.txt"},
        NameCase{"Hebrew letters keep their own direction", "שלום.txt", "שלום.txt", "שלום.txt"},
        NameCase{"line feed", "a\nb.txt", "a" + kMark + "b.txt", "a\\u000Ab.txt"},
        NameCase{"carriage return", "a\rb", "a" + kMark + "b", "a\\u000Db"},
        NameCase{"tab and escape", "\t\x1b[31m", kMark + kMark + "[31m", "\\u0009\\u001B[31m"},
        NameCase{"delete", "a\x7f", "a" + kMark, "a\\u007F"},
        NameCase{"next line (C1)",
                 "a\xc2\x85"
                 "b",
                 "a" + kMark + "b", "a\\u0085b"},
        NameCase{"line separator",
                 "a\xe2\x80\xa8"
                 "b",
                 "a" + kMark + "b", "a\\u2028b"},
        NameCase{"paragraph separator",
                 "a\xe2\x80\xa9"
                 "b",
                 "a" + kMark + "b", "a\\u2029b"},
        NameCase{"right-to-left override", "c\xe2\x80\xaetxt.exe", "c" + kMark + "txt.exe", "c\\u202Etxt.exe"},
        NameCase{"left-to-right embedding",
                 "\xe2\x80\xaa"
                 "a",
                 kMark + "a", "\\u202Aa"},
        NameCase{"pop directional formatting", "a\xe2\x80\xac", "a" + kMark, "a\\u202C"},
        NameCase{"right-to-left isolate", "\xe2\x81\xa7x\xe2\x81\xa9", kMark + "x" + kMark, "\\u2067x\\u2069"},
        NameCase{"first strong isolate", "\xe2\x81\xa8x", kMark + "x", "\\u2068x"},
        NameCase{"right-to-left mark", "a\xe2\x80\x8f.txt", "a" + kMark + ".txt", "a\\u200F.txt"},
        NameCase{"left-to-right mark", "a\xe2\x80\x8e", "a" + kMark, "a\\u200E"},
        NameCase{"Arabic letter mark", "a\xd8\x9c", "a" + kMark, "a\\u061C"},
        NameCase{"zero width joiner stays",
                 "a\xe2\x80\x8d"
                 "b",
                 "a\xe2\x80\x8d"
                 "b",
                 "a\xe2\x80\x8d"
                 "b"},
        NameCase{"Shift-JIS", "\x93\xfa\x95\x74.dat", kMark + kMark + kMark + "t.dat", "\\x93\\xFA\\x95t.dat"},
        NameCase{"cut sequence", "a\xe6\x97", "a" + kMark + kMark, "a\\xE6\\x97"},
        NameCase{"overlong slash", "\xc0\xaf", kMark + kMark, "\\xC0\\xAF"},
        NameCase{"surrogate", "\xed\xa0\x80", kMark + kMark + kMark, "\\xED\\xA0\\x80"},
        NameCase{"beyond U+10FFFF", "\xf4\x90\x80\x80", kMark + kMark + kMark + kMark, "\\xF4\\x90\\x80\\x80"},
        NameCase{"a forged line of the notice", "x\n\xe3\x81\xbb\xe3\x81\x8b 0 件", "x" + kMark + "ほか 0 件",
                 "x\\u000Aほか 0 件"},
        NameCase{"four-byte character stays", "\xf0\x9f\x93\x81.txt", "\xf0\x9f\x93\x81.txt", "\xf0\x9f\x93\x81.txt"}),
    [](const testing::TestParamInfo<NameCase>& row) { return "Case" + std::to_string(row.index); });

}  // namespace

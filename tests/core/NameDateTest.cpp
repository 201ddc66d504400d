/*
 * Checks which file names carry a date and which pattern finds it. FindNameDate returns the time
 * together with an index into NameDatePatterns, and the tests use that index to look up the
 * pattern's name. One parameterised test runs over all the name tables; a last test builds a name
 * from each pattern's own prefix and layout, so that a newly added pattern is tried as well.
 */
#include "core/media/NameDate.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <string_view>

namespace {

// The nanoseconds come last with a default of 0, so only rows with a fraction need to give them.
struct NameCase {
    std::string_view name;
    std::string_view pattern;  // the pattern's name; empty for no date
    DateTime civil;
    std::int32_t nanoseconds = 0;
};

// GoogleTest finds this by argument-dependent lookup and shows the file name for a failing case
// instead of the raw bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* out)
{
    *out << c.name;
}

class NameDateTest : public testing::TestWithParam<NameCase> {};

TEST_P(NameDateTest, FindsTheDateOfItsPatternOrNone)
{
    const NameCase& c = GetParam();
    const std::optional<NameDate> found = FindNameDate(c.name);
    if (c.pattern.empty()) {
        // The streamed text is evaluated only when the check fails, and then found holds a value,
        // so reading its pattern index is valid there.
        EXPECT_FALSE(found) << "read as " << NameDatePatterns()[found->pattern].name;
        return;
    }
    // ASSERT leaves the test here if nothing was found; the lines below read through found.
    ASSERT_TRUE(found);
    const NameDatePattern& pattern = NameDatePatterns()[found->pattern];
    EXPECT_EQ(pattern.name, c.pattern);
    EXPECT_EQ(found->time.civil, c.civil);
    EXPECT_EQ(found->time.nanoseconds, c.nanoseconds);
    // PXL names are expected in UTC and those of every other pattern in local time.
    EXPECT_EQ(found->time.zone, pattern.name.starts_with("PXL") ? RecordedZone::Utc : RecordedZone::Local);
    // The patterns with "WA" in their name hold a date and a counter but no time of day.
    EXPECT_EQ(found->time.hasTimeOfDay, pattern.name.find("WA") == std::string_view::npos);
    EXPECT_TRUE(IsValidRecordedTime(found->time));
}

const DateTime k20240203{2024, 2, 3, 12, 34, 56};
const DateTime kDateOnly{2024, 2, 3, 0, 0, 0};

// The last three of the nine digits are milliseconds: 789 gives 789,000,000 ns and 007 gives
// 7,000,000. Case doesn't matter, and text may stand before or after the match. February 30 has
// the right shape but is refused, and no other pattern picks it up.
INSTANTIATE_TEST_SUITE_P(
    PXL, NameDateTest,
    testing::Values(NameCase{"PXL_20240203_123456789.jpg", "PXL_YYYYMMDD_HHMMSSmmm", k20240203, 789'000'000},
                    NameCase{"PXL_20240203_123456007.MP.jpg", "PXL_YYYYMMDD_HHMMSSmmm", k20240203, 7'000'000},
                    NameCase{"Copy of PXL_20240203_123456789~2.mp4", "PXL_YYYYMMDD_HHMMSSmmm", k20240203, 789'000'000},
                    NameCase{"pxl_20240203_123456789.jpg", "PXL_YYYYMMDD_HHMMSSmmm", k20240203, 789'000'000},
                    // A tenth digit makes it no Pixel name and no other.
                    NameCase{"PXL_20240203_1234567890.jpg", "", {}}, NameCase{"PXL_20240230_123456789.jpg", "", {}}));

// The counter may have four or five digits but can't be missing. The day must exist, and 1969 is
// refused although it is a real year.
INSTANTIATE_TEST_SUITE_P(WhatsApp, NameDateTest,
                         testing::Values(NameCase{"IMG-20240203-WA0001.jpg", "IMG-YYYYMMDD-WAnnnn", kDateOnly},
                                         NameCase{"VID-20240203-WA0012.mp4", "VID-YYYYMMDD-WAnnnn", kDateOnly},
                                         NameCase{"IMG-20240203-WA12345.jpeg", "IMG-YYYYMMDD-WAnnnn", kDateOnly},
                                         NameCase{"IMG-20240203-WA.jpg", "", {}},
                                         NameCase{"IMG-20240230-WA0001.jpg", "", {}},
                                         NameCase{"IMG-19690101-WA0001.jpg", "", {}}));

// The "-123" after the seconds is accepted but not read, so the expected nanoseconds stay 0. In
// the last row the digits fit the layout, but 24:60:60 is no time of day.
INSTANTIATE_TEST_SUITE_P(
    Screenshot, NameDateTest,
    testing::Values(NameCase{"Screenshot_2024-02-03-12-34-56.png", "Screenshot_YYYY-MM-DD-HH-MM-SS", k20240203},
                    NameCase{"Screenshot_2024-02-03-12-34-56-123_com.android.chrome.png",
                             "Screenshot_YYYY-MM-DD-HH-MM-SS", k20240203},
                    NameCase{"Screenshot_20240203-123456.png", "Screenshot_YYYYMMDD-HHMMSS", k20240203},
                    NameCase{"screenshot_20240203-123456_Chrome.jpg", "Screenshot_YYYYMMDD-HHMMSS", k20240203},
                    NameCase{"Screenshot_20240203-246060.png", "", {}}));

// Names with an IMG_ or VID_ prefix report that pattern, while other prefixes fall to the bare
// YYYYMMDD_HHMMSS. Digit runs must have the exact length: nine digits after the underscore, or
// nine before it, give no date. Month 13, hour 24 and second 60 are refused too.
INSTANTIATE_TEST_SUITE_P(Camera, NameDateTest,
                         testing::Values(NameCase{"IMG_20240203_123456.jpg", "IMG_YYYYMMDD_HHMMSS", k20240203},
                                         NameCase{"IMG_20240203_123456_HDR.jpg", "IMG_YYYYMMDD_HHMMSS", k20240203},
                                         NameCase{"VID_20240203_123456.mp4", "VID_YYYYMMDD_HHMMSS", k20240203},
                                         NameCase{"vid_20240203_123456~2.mp4", "VID_YYYYMMDD_HHMMSS", k20240203},
                                         NameCase{"20240203_123456.jpg", "YYYYMMDD_HHMMSS", k20240203},
                                         NameCase{"PANO_20240203_123456.jpg", "YYYYMMDD_HHMMSS", k20240203},
                                         NameCase{"MVIMG_20240203_123456(1).jpg", "YYYYMMDD_HHMMSS", k20240203},
                                         NameCase{"signal-20240203_123456.jpg", "YYYYMMDD_HHMMSS", k20240203},
                                         // A letter before IMG_ makes it another word, but the
                                         // digits still stand on their own.
                                         NameCase{"XIMG_20240203_123456.jpg", "YYYYMMDD_HHMMSS", k20240203},
                                         NameCase{"IMG_20240203_123456789.jpg", "", {}},
                                         NameCase{"IMG_120240203_123456.jpg", "", {}},
                                         NameCase{"IMG_20241301_123456.jpg", "", {}},
                                         NameCase{"IMG_20240203_240000.jpg", "", {}},
                                         NameCase{"IMG_20240203_123460.jpg", "", {}}));

// A counter such as "-1" or " (2)" may follow the seconds. A digit directly before the year, as in
// 12024, prevents the match, and so does a time without seconds.
INSTANTIATE_TEST_SUITE_P(Dashed, NameDateTest,
                         testing::Values(NameCase{"2024-02-03 12.34.56.jpg", "YYYY-MM-DD HH.MM.SS", k20240203},
                                         NameCase{"2024-02-03 12.34.56-1.jpg", "YYYY-MM-DD HH.MM.SS", k20240203},
                                         NameCase{"2024-02-03_12-34-56.jpg", "YYYY-MM-DD_HH-MM-SS", k20240203},
                                         NameCase{"trip 2024-02-03_12-34-56 (2).mov", "YYYY-MM-DD_HH-MM-SS", k20240203},
                                         NameCase{"2024-02-30 12.34.56.jpg", "", {}},
                                         NameCase{"2024-02-03 12.34.jpg", "", {}},
                                         NameCase{"12024-02-03_12-34-56.jpg", "", {}}));

// Names with digits that are no date.
INSTANTIATE_TEST_SUITE_P(NoDate, NameDateTest,
                         testing::Values(NameCase{"DSC_0001.JPG", "", {}}, NameCase{"IMG_1234.HEIC", "", {}},
                                         NameCase{"P1010001.JPG", "", {}}, NameCase{"report-v2.10.3.pdf", "", {}},
                                         NameCase{"20240203.txt", "", {}}, NameCase{"1700000000_123456.jpg", "", {}},
                                         NameCase{"IMG_20240203.jpg", "", {}},
                                         NameCase{"0000-00-00 00.00.00.jpg", "", {}}, NameCase{"", "", {}},
                                         NameCase{"\xff\xfe\x32\x30\x32\x34", "", {}}));

// Every pattern has a name of its own above, so none is there untested.
TEST(NameDatePatterns, EachIsFoundByItsOwnExample)
{
    // Collects the names that were found. A set drops duplicates, so two patterns sharing one name
    // would leave it smaller than the pattern list.
    std::set<std::string_view> names;
    for (const NameDatePattern& pattern : NameDatePatterns()) {
        std::string example(pattern.prefix);
        for (const char c : pattern.layout) {
            // Year digits become 2 and the other date and time digits 1, which gives a real
            // moment: YYYYMMDD turns into 22221111, and hhmmss into 11:11:11. Fraction and counter
            // digits become 5, and separators are copied.
            switch (c) {
            case 'Y':
                example += '2';
                break;
            case 'M':
            case 'D':
            case 'h':
            case 'm':
            case 's':
                example += '1';
                break;
            case 'f':
            case 'n':
                example += '5';
                break;
            default:
                example += c;
            }
        }
        const std::optional<NameDate> found = FindNameDate(example + ".jpg");
        ASSERT_TRUE(found) << example;
        // Being found is not enough: a more general pattern might take the name first, so the
        // pattern must be the one that built it.
        EXPECT_EQ(NameDatePatterns()[found->pattern].name, pattern.name) << example;
        names.insert(pattern.name);
    }
    EXPECT_EQ(names.size(), NameDatePatterns().size());
}

}  // namespace

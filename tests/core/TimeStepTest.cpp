/*
 * Checks how a file time read back after being set reveals the rounding step of its volume.
 * StepKeeping judges one pair of wanted and kept times by itself, while LearnedSteps remembers for
 * each volume number what earlier calls showed, so in its test the order of the calls decides the
 * answers.
 */
#include "core/dates/TimeStep.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

TEST(StepKeeping, TellsTheFinestStepThatExplainsAReadBack)
{
    struct Case {
        const char* what;
        FileTime wanted;
        FileTime kept;
        std::optional<std::int64_t> step;
    };
    // Rounding may go either way, and the finest step that fits wins: 7.999999999 kept as 8 needs
    // just 100 ns, though whole seconds would fit as well. Second -2.5 goes down to -4, not
    // towards zero to -2. The largest 64-bit second has no next second to round up to.
    const std::vector<Case> cases = {
        {"exact", {1'600'000'000, 123'456'789}, {1'600'000'000, 123'456'789}, 1},
        {"NTFS, 100 ns down", {1'600'000'000, 123'456'789}, {1'600'000'000, 123'456'700}, 100},
        {"whole seconds down", {1'600'000'000, 123'456'789}, {1'600'000'000, 0}, 1'000'000'000},
        {"whole seconds up", {1'600'000'000, 123'456'789}, {1'600'000'001, 0}, 1'000'000'000},
        {"10 ms", {1'600'000'000, 123'456'789}, {1'600'000'000, 120'000'000}, 10'000'000},
        {"FAT, to the even second below", {1'600'000'001, 500}, {1'600'000'000, 0}, 2'000'000'000},
        {"before 1970, to the even second below", {-3, 500'000'000}, {-4, 0}, 2'000'000'000},
        {"up into the next second", {7, 999'999'999}, {8, 0}, 100},
        {"ignored", {1'600'000'000, 0}, {1'500'000'000, 0}, std::nullopt},
        {"an hour off", {1'600'000'000, 0}, {1'600'003'600, 0}, std::nullopt},
        {"clamped to 2038", {2'524'608'000, 0}, {2'147'483'647, 0}, std::nullopt},
        {"three seconds off", {1'600'000'001, 0}, {1'600'000'004, 0}, std::nullopt},
        {"at the last second", {std::numeric_limits<std::int64_t>::max(), 5}, {0, 0}, std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(StepKeeping(test.wanted, test.kept), test.step);
    }
}

TEST(LearnedSteps, AVolumeKeepsToTheStepItShowed)
{
    LearnedSteps steps;
    // Whole seconds, learned from the first fraction dropped.
    EXPECT_TRUE(steps.Kept(1, {100, 500}, {100, 0}));
    EXPECT_TRUE(steps.Kept(1, {103, 0}, {103, 0}));
    EXPECT_FALSE(steps.Kept(1, {104, 10}, {104, 10})) << "a fraction from a volume that kept whole seconds";
    // A coarser step than seen is still that volume's: FAT's even seconds.
    EXPECT_TRUE(steps.Kept(1, {105, 0}, {104, 0}));
    EXPECT_FALSE(steps.Kept(1, {107, 0}, {107, 0})) << "an odd second from a volume of even ones";
    // Each volume its own. One that shows fractions keeps them: a time
    // within a second of the one asked for was not its rounding.
    steps.Saw(2, {100, 123'456'789});
    EXPECT_TRUE(steps.Kept(2, {107, 3}, {107, 3}));
    // Whole seconds would explain this pair taken alone, but the 789 ns seen on volume 2 rule that
    // step out.
    EXPECT_FALSE(steps.Kept(2, {107, 500'000'000}, {107, 0}));
    steps.Saw(3, {100, 123'456'700});
    EXPECT_TRUE(steps.Kept(3, {107, 555'555'555}, {107, 555'555'500})) << "NTFS";
}

}  // namespace

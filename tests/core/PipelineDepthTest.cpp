// How deep a run opens ahead, judged by what it is for: deep where each call
// waits on a server, shallow and batched where calls cost microseconds.
#include "core/plans/PipelineDepth.h"

#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <string>

namespace {

struct DepthCase {
    const char* what;
    ObservedCosts costs;
    std::size_t helpersNow;
    bool deep;     // many files open at once, each handed over alone
    bool batched;  // files go between threads many at a time
    std::size_t mostHelpers;
};

class PipelineDepthTest : public ::testing::TestWithParam<DepthCase> {};

TEST_P(PipelineDepthTest, FollowsWhatTheRunObserved)
{
    const DepthCase& test = GetParam();
    const PipelineDepth depth = DepthFor(test.costs, test.helpersNow, 2);
    EXPECT_EQ(depth.claimBatch > 1 && depth.runBatch > 1 && depth.closeBatch > 1, test.batched);
    EXPECT_LE(depth.helpers, test.mostHelpers);
    EXPECT_GE(depth.helpers, test.helpersNow);  // helpers are never taken away
    if (test.deep) {
        EXPECT_GE(depth.lead, 16u);
        EXPECT_EQ(depth.claimBatch, 1u);  // each file goes to the run as soon as it is open
    }
    if (test.batched) {
        EXPECT_GE(depth.lead, 4 * depth.claimBatch);  // room for batches on either side
    }
    EXPECT_LT(depth.lead, 256u);  // within the pipeline's slots
}

INSTANTIATE_TEST_SUITE_P(
    Latency, PipelineDepthTest,
    ::testing::Values(
        // Nothing timed yet: one file at a time, however slow it may turn out.
        DepthCase{"untimed", {}, 1, false, false, 1},
        DepthCase{"local disk", {3'000, 2'500, 1'000, 1'500}, 1, false, true, 2},
        // One slow open on a local disk says nothing: the fastest decides.
        DepthCase{"local, one cold open", {400'000, 2'500, 1'000, 1'500}, 2, false, true, 2},
        // A share: opens and sets of 5 ms, helpers at most double each time.
        DepthCase{"share, first step", {5'000'000, 5'000'000, 5'000'000, 5'000'000}, 1, false, false, 2},
        DepthCase{
            "share, grown", {10'000'000, 10'000'000, 5'000'000, 1'000'000}, 16, true, false, kMostThreadsOnSlowVolume},
        DepthCase{"share at its deepest",
                  {50'000'000, 50'000'000, 50'000'000, 100'000},
                  kMostThreadsOnSlowVolume,
                  true,
                  false,
                  kMostThreadsOnSlowVolume}),
    [](const ::testing::TestParamInfo<DepthCase>& param) {
        std::string name = param.param.what;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

// Where a run settles: the depth looked at again and again, each time with
// the helpers the last look asked for.
PipelineDepth Settled(const ObservedCosts& costs, std::size_t processors)
{
    PipelineDepth depth;
    for (int look = 0; look < 12; ++look) {
        depth = DepthFor(costs, depth.helpers, processors);
    }
    return depth;
}

// A volume whose every call costs openNs, and a run that spends a twentieth
// of that on each file.
ObservedCosts VolumeOf(double openNs)
{
    return {openNs, openNs, openNs, openNs / 20};
}

TEST(PipelineDepthRuleTest, TheSlowerTheVolumeTheMoreHelpersNeverBeyondTheMost)
{
    for (const std::size_t processors : {1u, 2u, 8u, 64u}) {
        std::size_t helpersBefore = 0;
        for (double openNs = 1'000; openNs <= 100'000'000; openNs *= 1.5) {
            const PipelineDepth depth = Settled(VolumeOf(openNs), processors);
            EXPECT_GE(depth.helpers, helpersBefore) << openNs << " ns, " << processors << " processors";
            EXPECT_LE(depth.helpers, IsSlowVolume(openNs) ? kMostThreadsOnSlowVolume : processors) << openNs;
            EXPECT_LT(depth.lead, 256u);  // within the pipeline's slots
            helpersBefore = depth.helpers;
        }
    }
}

TEST(PipelineDepthRuleTest, ASlowVolumeGetsMoreHelpersEachWithAFileToOpen)
{
    const PipelineDepth local = Settled(VolumeOf(3'000), 2);
    const PipelineDepth share = Settled(VolumeOf(5'000'000), 2);
    EXPECT_GT(share.helpers, local.helpers);
    // A share hands each file over alone, a local disk in batches.
    EXPECT_EQ(share.claimBatch, 1u);
    EXPECT_GT(local.claimBatch, 1u);
    EXPECT_GT(share.lead, share.helpers);  // every helper has a file to open
}

// The one rule for how many threads call a volume at once, for a change and
// a preview alike: looked at again and again with what the volume answers,
// where do the threads settle, and how do they get there?
struct VolumeCase {
    const char* what;
    double fastestOpenNs;
    std::size_t wanted;  // what the work asks for
    std::size_t processors;
    std::size_t settled;
};

constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();  // a preview: as many as the volume takes

class ThreadsOnVolumeTest : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(ThreadsOnVolumeTest, SettleWhereTheRuleSays)
{
    const VolumeCase& test = GetParam();
    std::size_t threads = 1;
    for (int look = 0; look < 12; ++look) {
        const std::size_t next = ThreadsOnVolume(test.fastestOpenNs, test.wanted, threads, test.processors);
        EXPECT_GE(next, threads);      // never taken away
        EXPECT_LE(next, 2 * threads);  // at most doubled at a time
        threads = next;
    }
    EXPECT_EQ(threads, test.settled);
}

INSTANTIATE_TEST_SUITE_P(Rule, ThreadsOnVolumeTest,
                         ::testing::Values(
                             // Nothing timed yet: as they are.
                             VolumeCase{"untimed", 0, kAll, 2, 1},
                             // A local disk: few, one a processor at most, however many are asked for.
                             VolumeCase{"local disk, a preview", 3'000, kAll, 2, 2},
                             VolumeCase{"local disk, eight processors", 3'000, kAll, 8, 8},
                             VolumeCase{"local disk, a change asking for many", 3'000, 40, 2, 2},
                             VolumeCase{"local disk, a change asking for one", 3'000, 1, 2, 1},
                             VolumeCase{"a busy local disk, just under the line", 49'000, kAll, 2, 2},
                             // A share: many, and never more than 48.
                             VolumeCase{"just over the line", 51'000, kAll, 2, 48},
                             VolumeCase{"5 ms share, a preview", 5'000'000, kAll, 2, 48},
                             VolumeCase{"5 ms share, many processors", 5'000'000, kAll, 16, 48},
                             VolumeCase{"5 ms share, a change whose sets keep up with three", 5'000'000, 3, 2, 3},
                             VolumeCase{"50 ms share, a change asking for more", 50'000'000, 500, 2, 48}),
                         [](const ::testing::TestParamInfo<VolumeCase>& param) {
                             std::string name = param.param.what;
                             for (char& c : name) {
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

}  // namespace

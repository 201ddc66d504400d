// How deep a run opens ahead, judged by what it is for: deep where each call
// waits on a server, shallow and batched where calls cost microseconds.
#include "core/PipelineDepth.h"

#include <gtest/gtest.h>

#include <cctype>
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
        DepthCase{"share, grown", {10'000'000, 10'000'000, 5'000'000, 1'000'000}, 16, true, false, 48},
        DepthCase{"share at its deepest", {50'000'000, 50'000'000, 50'000'000, 100'000}, 48, true, false, 48}),
    [](const ::testing::TestParamInfo<DepthCase>& param) {
        std::string name = param.param.what;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

}  // namespace

#include "core/plans/PipelineDepth.h"

#include <algorithm>
#include <cmath>

namespace {

// The least a set is taken to cost, so that a run timed at nearly nothing
// does not ask for a crowd of helpers.
constexpr double kLeastSetNs = 200;
// Far above any bound of the rule, and within what a size holds.
constexpr double kMostWanted = 1 << 20;
// Where calls wait on a server: tens of milliseconds a call still keep the
// sets busy, with few enough descriptors for any process.
constexpr std::size_t kMostWaitingLead = 64;
// On a local disk, files go from thread to thread a batch at a time, and
// closes are gathered four batches at a time.
constexpr std::size_t kLocalLead = 96;
constexpr std::size_t kLocalCloseBatch = 4 * kFileBatch;

}  // namespace

bool IsSlowVolume(double fastestOpenNs)
{
    return fastestOpenNs > kSlowOpenNs;
}

std::size_t ThreadsOnVolume(double fastestOpenNs, std::size_t wanted, std::size_t now, std::size_t processors)
{
    const std::size_t threads = std::max<std::size_t>(now, 1);
    if (fastestOpenNs == 0) {
        return threads;
    }
    const std::size_t most =
        IsSlowVolume(fastestOpenNs) ? kMostThreadsOnSlowVolume : std::max<std::size_t>(processors, 1);
    return std::max(threads, std::min(std::clamp<std::size_t>(wanted, 1, most), 2 * threads));
}

PipelineDepth DepthFor(const ObservedCosts& costs, std::size_t helpersNow, std::size_t processors)
{
    PipelineDepth depth;
    depth.helpers = std::max<std::size_t>(helpersNow, 1);
    if (costs.open == 0) {
        return depth;
    }
    // Told by the fastest open: on a share none is fast, while on a local
    // disk one slow open (a cold cache, a busy moment) says nothing.
    const bool waiting = IsSlowVolume(costs.fastestOpen);
    const double perFile = std::max(costs.set, kLeastSetNs);
    // As many as keep the sets busy; the rule bounds it.
    const double wanted = std::min(std::ceil((costs.open + costs.close) / perFile), kMostWanted);
    depth.helpers = ThreadsOnVolume(costs.fastestOpen, static_cast<std::size_t>(wanted), helpersNow, processors);
    if (waiting) {
        depth.lead = std::min(kMostWaitingLead, 2 * depth.helpers + 2);
    } else {
        depth.lead = kLocalLead;
        depth.claimBatch = kFileBatch;
        depth.runBatch = kFileBatch;
        depth.closeBatch = kLocalCloseBatch;
    }
    return depth;
}

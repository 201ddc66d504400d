#include "core/PipelineDepth.h"

#include <algorithm>
#include <cmath>

namespace {

// Opens slower than this wait on something other than the processor.
constexpr double kWaitingOpenNs = 50'000;
// The least a set is taken to cost, so that a run timed at nearly nothing
// does not ask for a crowd of helpers.
constexpr double kLeastSetNs = 200;
// Where calls wait on a server: tens of milliseconds a call still keep the
// sets busy, with few enough descriptors for any process.
constexpr std::size_t kMostWaitingLead = 64;
constexpr std::size_t kMostWaitingHelpers = 48;
// On a local disk, files go from thread to thread sixteen at a time, and
// closes are gathered four batches at a time.
constexpr std::size_t kLocalLead = 96;
constexpr std::size_t kLocalBatch = 16;
constexpr std::size_t kLocalCloseBatch = 4 * kLocalBatch;

}  // namespace

PipelineDepth DepthFor(const ObservedCosts& costs, std::size_t helpersNow, std::size_t processors)
{
    PipelineDepth depth;
    depth.helpers = std::max<std::size_t>(helpersNow, 1);
    if (costs.open == 0) {
        return depth;
    }
    // Told by the fastest open: on a share none is fast, while on a local
    // disk one slow open (a cold cache, a busy moment) says nothing.
    const bool waiting = costs.fastestOpen > kWaitingOpenNs;
    const double perFile = std::max(costs.set, kLeastSetNs);
    auto wanted = static_cast<std::size_t>(std::ceil((costs.open + costs.close) / perFile));
    wanted = std::clamp<std::size_t>(wanted, 1, waiting ? kMostWaitingHelpers : std::max<std::size_t>(processors, 1));
    depth.helpers = std::max(depth.helpers, std::min(wanted, 2 * depth.helpers));
    if (waiting) {
        depth.lead = std::min(kMostWaitingLead, 2 * depth.helpers + 2);
    } else {
        depth.lead = kLocalLead;
        depth.claimBatch = kLocalBatch;
        depth.runBatch = kLocalBatch;
        depth.closeBatch = kLocalCloseBatch;
    }
    return depth;
}

#include "core/plans/Plan.h"

#include <limits>
#include <utility>

namespace {

Plan Over(std::string directory, NameList names, std::vector<std::uint32_t> links, Plan::Target target)
{
    Plan plan;
    plan.directory = std::move(directory);
    plan.names = std::move(names);
    plan.links = std::move(links);
    plan.target = target;
    return plan;
}

}  // namespace

Plan Plan::SetAll(std::string directory, NameList names, std::vector<std::uint32_t> links, std::optional<FileTime> time,
                  std::int64_t keepWithinNs)
{
    Plan plan = Over(std::move(directory), std::move(names), std::move(links), Target::Fixed);
    plan.fixed = time;
    plan.keepWithinNs = keepWithinNs;
    return plan;
}

Plan Plan::ShiftAll(std::string directory, NameList names, std::vector<std::uint32_t> links, std::int64_t shiftNs)
{
    Plan plan = Over(std::move(directory), std::move(names), std::move(links), Target::Shifted);
    plan.shiftNs = shiftNs;
    return plan;
}

Plan Plan::Restore(const ChangeRecord& record)
{
    Plan plan = Over(record.directory, record.names, record.links, Target::Recorded);
    plan.purpose = Purpose::Restore;
    plan.times = record.before;
    plan.expected = record.after;
    plan.stamps.reserve(record.sizes.size());
    for (const std::int64_t size : record.sizes) {
        plan.stamps.push_back({{}, size, {}});
    }
    return plan;
}

std::optional<FileTime> Shifted(const FileTime& time, std::int64_t nanoseconds)
{
    constexpr std::int64_t kBillion = 1'000'000'000;
    std::int64_t seconds = nanoseconds / kBillion;
    std::int64_t rest = nanoseconds % kBillion + time.nanoseconds;
    if (rest < 0) {
        rest += kBillion;
        --seconds;
    } else if (rest >= kBillion) {
        rest -= kBillion;
        ++seconds;
    }
    std::int64_t total = 0;
    if (__builtin_add_overflow(time.seconds, seconds, &total)) {
        return std::nullopt;
    }
    return FileTime{total, static_cast<std::int32_t>(rest)};
}

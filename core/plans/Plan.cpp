#include "core/plans/Plan.h"

#include <algorithm>
#include <limits>
#include <utility>

Plan Plan::SetAll(FileSet files, std::optional<FileTime> time, std::int64_t keepWithinNs)
{
    return {std::move(files), Purpose::Change, OneTime{time, keepWithinNs}};
}

Plan Plan::Restore(const ChangeRecord& record)
{
    // The earlier times become the targets, the times the change left the expected ones.
    RecordedTimes recorded{record.before, record.after, {}};
    recorded.stamps.reserve(record.sizes.size());
    for (const std::int64_t size : record.sizes) {
        recorded.stamps.push_back({{}, size, {}});
    }
    return {record.files, Purpose::Restore, std::move(recorded)};
}

bool Plan::FitsIn(const TimeLimits& limits) const
{
    if (purpose == Purpose::Restore) {
        return true;
    }
    if (const auto* one = std::get_if<OneTime>(&target)) {
        return !one->time || limits.Hold(*one->time);
    }
    const std::vector<FileTime>& times = std::get<RecordedTimes>(target).times;
    return std::all_of(times.begin(), times.end(), [&](const FileTime& time) { return limits.Hold(time); });
}

ChangeRecord Plan::RecordFrom(std::size_t index) const
{
    ChangeRecord record;
    record.files = FileSet(files.Folder());
    const auto& recorded = std::get<RecordedTimes>(target);
    for (std::size_t i = index; i < Size(); ++i) {
        const std::int64_t size = i < recorded.stamps.size() ? recorded.stamps[i].size : -1;
        record.Add(files[i], recorded.times[i], recorded.expected[i], size, files.IsLink(i));
    }
    return record;
}

std::optional<FileTime> Shifted(const FileTime& time, std::int64_t nanoseconds)
{
    constexpr std::int64_t kBillion = 1'000'000'000;
    std::int64_t seconds = nanoseconds / kBillion;
    std::int64_t rest = nanoseconds % kBillion + time.nanoseconds;
    // Division truncates toward zero, so one carry either way suffices: 5 s moved by -1 ns gives
    // rest -1, then 4 s and 999,999,999 ns.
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

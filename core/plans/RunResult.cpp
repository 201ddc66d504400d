#include "core/plans/RunResult.h"

void ChangeRecord::Add(std::string_view name, const FileTime& was, const FileTime& now, std::int64_t size, bool link)
{
    // The lists stay in step: a name the list cannot take has no times either.
    if (files.Add(name, link)) {
        before.push_back(was);
        after.push_back(now);
        sizes.push_back(size);
    }
}

void ChangeRecord::Reserve(const NameList& upTo)
{
    files.Reserve(upTo.Size(), upTo.Bytes().size());
    before.reserve(upTo.Size());
    after.reserve(upTo.Size());
    sizes.reserve(upTo.Size());
}

void NamedTimes::Reserve(const NameList& upTo)
{
    names.Reserve(upTo.Size(), upTo.Bytes().size());
    times.reserve(upTo.Size());
}

void NamedTimes::Add(std::string_view name, const FileTime& time)
{
    if (names.Add(name)) {
        times.push_back(time);
    }
}

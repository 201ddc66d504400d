// The media module's entry points: the readers behind a C interface, for
// the program to load (MediaModule) when it first reads a capture time.
#include "platform/MediaDateReader.h"
#include "platform/MediaModuleAbi.h"

#include <chrono>
#include <span>

namespace {

// Carries the caller's int-returning callback and its context through the single pointer that
// AskStopped is given; any non-zero answer means stop.
struct Asker {
    int (*stopped)(void*);
    void* context;
};

bool AskStopped(void* asker)
{
    const auto* ask = static_cast<const Asker*>(asker);
    return ask->stopped(ask->context) != 0;
}

// With a callback given, the limits returned point at asker, so it must outlive every use of them.
// That is why each entry point keeps one in its own frame for the length of the read. Without a
// callback, stopped and context keep their defaults.
ReadLimits LimitsOf(const FdcMediaLimits& given, Asker& asker)
{
    ReadLimits limits;
    limits.mostBytes = given.most_bytes;
    limits.mostTime = std::chrono::milliseconds(given.most_milliseconds);
    if (given.stopped != nullptr) {
        asker = Asker{given.stopped, given.context};
        limits.stopped = AskStopped;
        limits.context = &asker;
    }
    return limits;
}

FdcMediaDate ToAbi(const MediaDate& date)
{
    // Starts zeroed, so a date without a time leaves has_time and all the time's fields 0, and
    // only problem tells why.
    FdcMediaDate out{};
    out.problem = static_cast<std::int32_t>(date.problem);
    if (date.time) {
        const RecordedTime& time = *date.time;
        out.has_time = 1;
        out.year = time.civil.year;
        out.month = time.civil.month;
        out.day = time.civil.day;
        out.hour = time.civil.hour;
        out.minute = time.civil.minute;
        out.second = time.civil.second;
        out.nanoseconds = time.nanoseconds;
        // A date alone gives has_time 1 with this at 0.
        out.has_time_of_day = time.hasTimeOfDay ? 1 : 0;
        out.zone = static_cast<std::int32_t>(time.zone);
        out.offset_minutes = time.offsetMinutes;
    }
    return out;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int fdc_media_abi_version(void)
{
    return FDC_MEDIA_ABI_VERSION;
}

// Both limits and date are dereferenced unchecked, so neither may be null; *date is overwritten
// whole.
__attribute__((visibility("default"))) void fdc_media_read_fd(int fd, const FdcMediaLimits* limits, FdcMediaDate* date)
{
    Asker asker{};
    *date = ToAbi(ReadMediaDate(fd, LimitsOf(*limits, asker)));
}

// The span only views the bytes, so they must stay readable until the call returns.
__attribute__((visibility("default"))) void fdc_media_read_bytes(const void* bytes, std::size_t size,
                                                                 const FdcMediaLimits* limits, FdcMediaDate* date)
{
    Asker asker{};
    *date = ToAbi(ReadMediaDate(std::span(static_cast<const std::byte*>(bytes), size), LimitsOf(*limits, asker)));
}
}

/*
 * Loads the media module with dlopen on the first read and forwards each read to it through the C
 * structs of the ABI header. Both Read methods call Load first, pass limits that carry the
 * caller's stop flag, and convert the plain result back to a MediaDate. The outcome of loading is
 * settled once and shared by all threads, so a failed load gives each later read the same reason.
 */
#include "platform/MediaModule.h"

#include "platform/MediaModuleAbi.h"

#include <cerrno>
#include <climits>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::int64_t kMostBytes = std::int64_t{64} * 1024 * 1024;
constexpr std::int64_t kMostMilliseconds = 10'000;

int Stopped(void* stop)
{
    return static_cast<const std::atomic<bool>*>(stop)->load(std::memory_order_relaxed) ? 1 : 0;
}

FdcMediaLimits LimitsOf(const std::atomic<bool>& stop)
{
    // The const_cast is there because the context is a plain void*; Stopped restores the const and
    // just loads the flag. The limits point at the caller's flag, so they must not outlive it.
    return FdcMediaLimits{kMostBytes, kMostMilliseconds, Stopped, const_cast<std::atomic<bool>*>(&stop)};
}

// The enums cross as integers and are cast back unchecked, so both sides must number them alike.
// Without has_time the date fields are ignored.
MediaDate FromAbi(const FdcMediaDate& date)
{
    MediaDate out;
    out.problem = static_cast<MediaDateProblem>(date.problem);
    if (date.has_time != 0) {
        RecordedTime time;
        time.civil = {date.year, date.month, date.day, date.hour, date.minute, date.second};
        time.nanoseconds = date.nanoseconds;
        time.hasTimeOfDay = date.has_time_of_day != 0;
        time.zone = static_cast<RecordedZone>(date.zone);
        time.offsetMinutes = date.offset_minutes;
        out.time = time;
    }
    return out;
}

}  // namespace

std::string MediaModule::BesideProgram()
{
    char program[PATH_MAX + 1];
    const ssize_t length = ::readlink("/proc/self/exe", program, PATH_MAX);
    if (length <= 0) {
        return {};
    }
    // readlink adds no terminating zero, so the length it returns bounds the string.
    std::string path(program, static_cast<std::size_t>(length));
    // Keeps the last slash: /opt/app/bin/program becomes /opt/app/bin/.
    path.erase(path.rfind('/') + 1);
    return path + FDC_MEDIA_MODULE_FROM_PROGRAM;
}

MediaModule::MediaModule(std::string path) : path_(std::move(path))
{
}

bool MediaModule::Load()
{
    // A failure is final too: a module put in place later is not tried by this object. call_once
    // also makes the fields set here visible to threads that waited.
    std::call_once(once_, [this] {
        struct stat status {};
        // Checked apart from dlopen to tell a module that is not there from one that will not
        // load.
        if (path_.empty() || ::stat(path_.c_str(), &status) != 0) {
            problem_ = MediaDateProblem::NoReader;
            return;
        }
        // Never unloaded: nothing may wait for a reader to leave it.
        void* module = ::dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            problem_ = MediaDateProblem::BadReader;
            return;
        }
        const auto version = reinterpret_cast<FdcMediaAbiVersion>(::dlsym(module, FDC_MEDIA_ABI_VERSION_SYMBOL));
        readFd_ = ::dlsym(module, FDC_MEDIA_READ_FD_SYMBOL);
        readBytes_ = ::dlsym(module, FDC_MEDIA_READ_BYTES_SYMBOL);
        // The null test comes first, so version is called just when the symbol was found.
        if (version == nullptr || version() != FDC_MEDIA_ABI_VERSION || readFd_ == nullptr || readBytes_ == nullptr) {
            problem_ = MediaDateProblem::BadReader;
        }
    });
    return problem_ == MediaDateProblem::None;
}

MediaDate MediaModule::Read(int fd, const std::atomic<bool>& stop)
{
    if (!Load()) {
        return MediaDate{std::nullopt, problem_};
    }
    const FdcMediaLimits limits = LimitsOf(stop);
    // Zeroed, so a field the module leaves alone reads as 0.
    FdcMediaDate date{};
    reinterpret_cast<FdcMediaReadFd>(readFd_)(fd, &limits, &date);
    return FromAbi(date);
}

MediaDate MediaModule::Read(std::span<const std::byte> bytes, const std::atomic<bool>& stop)
{
    if (!Load()) {
        return MediaDate{std::nullopt, problem_};
    }
    const FdcMediaLimits limits = LimitsOf(stop);
    FdcMediaDate date{};
    // The bytes are passed as pointer and size, and must stay valid until the call returns.
    reinterpret_cast<FdcMediaReadBytes>(readBytes_)(bytes.data(), bytes.size(), &limits, &date);
    return FromAbi(date);
}

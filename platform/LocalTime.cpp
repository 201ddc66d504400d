#include "platform/LocalTime.h"

#include "core/Calendar.h"

#include <cerrno>
#include <ctime>

std::optional<std::int64_t> LocalCivilToInstant(const CivilTime& civil)
{
    // Checked first: mktime would turn an impossible date into another one.
    if (!IsValidDate(civil.year, civil.month, civil.day) || civil.hour < 0 || civil.hour > 23 || civil.minute < 0 ||
        civil.minute > 59 || civil.second < 0 || civil.second > 59) {
        return std::nullopt;
    }
    std::tm local{};
    local.tm_year = civil.year - 1900;
    local.tm_mon = civil.month - 1;
    local.tm_mday = civil.day;
    local.tm_hour = civil.hour;
    local.tm_min = civil.minute;
    local.tm_sec = civil.second;
    local.tm_isdst = -1;
    errno = 0;
    const time_t seconds = ::mktime(&local);
    if (seconds == static_cast<time_t>(-1) && errno != 0) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(seconds);
}

std::optional<CivilTime> InstantToLocalCivil(std::int64_t seconds)
{
    const auto value = static_cast<time_t>(seconds);
    std::tm local{};
    if (::localtime_r(&value, &local) == nullptr) {
        return std::nullopt;
    }
    return CivilTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour,        local.tm_min,     local.tm_sec > 59 ? 59 : local.tm_sec};
}

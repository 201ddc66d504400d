#pragma once

#include "core/dates/DateTime.h"
#include "core/dates/FileTime.h"
#include "core/dates/PackedFileDate.h"

#include <cstdint>
#include <optional>

// Local time as the system converts it, following its zone and summer time
// rules. Safe to call from several threads at once.
class LocalTimeZone {
public:
    virtual ~LocalTimeZone() = default;

    // Local time to the second: the instant of a civil time (milliseconds
    // are not looked at), and the civil time of an instant.
    virtual std::optional<std::int64_t> LocalCivilToInstant(const DateTime& civil) = 0;
    virtual std::optional<DateTime> InstantToLocalCivil(std::int64_t seconds) = 0;

    // The instant of a packed local date, nothing for an impossible one; the
    // packed local date of an instant, nothing where it has no packed form.
    virtual std::optional<FileTime> LocalDateToTime(PackedFileDate date) = 0;
    virtual std::optional<PackedFileDate> TimeToLocalDate(const FileTime& time) = 0;
};

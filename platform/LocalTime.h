#pragma once

#include "core/media/RecordedTime.h"

#include <cstdint>
#include <optional>

// Local time, following TZ and its summer time rules: the one conversion
// every part of the program uses, both ways. Safe to call from several
// threads at once; no call depends on an earlier one.

// The instant of a local civil time, to the second. A time the clocks pass
// twice in autumn is its first (earlier) instant; a time they skip in spring
// is read with the offset in force before the change (02:30 in New York on
// the spring day is 07:30 UTC, 03:30 summer time). Nothing for an impossible
// date or time. Fits LocalToInstant.
std::optional<std::int64_t> LocalCivilToInstant(const DateTime& civil);

// The local civil time of an instant (a leap second shows as :59); nothing
// where the C library has none.
std::optional<DateTime> InstantToLocalCivil(std::int64_t seconds);

#pragma once

#include "core/RecordedTime.h"

#include <cstdint>
#include <optional>

// Local time as the C library converts it, following TZ and its summer time
// rules. Safe to call from several threads at once.

// The instant of a local civil time, to the second, as mktime gives it: a
// time the clocks skip in spring is read as mktime reads it (moved on by the
// skip), a time they pass twice in autumn as mktime picks. Nothing for an
// impossible date or time. Fits LocalToInstant.
std::optional<std::int64_t> LocalCivilToInstant(const CivilTime& civil);

// The local civil time of an instant (a leap second shows as :59); nothing
// where the C library has none.
std::optional<CivilTime> InstantToLocalCivil(std::int64_t seconds);

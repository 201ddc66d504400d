#include "platform/LocalTime.h"
#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

// Instants from `TZ=... date -d ... +%s`.
TEST(LocalTime, CivilTimesBecomeTheZonesInstants)
{
    const std::tuple<const char*, CivilTime, std::int64_t> cases[] = {
        {"Asia/Tokyo", {2024, 2, 3, 21, 34, 56}, 1706963696},
        {"Europe/Berlin", {2024, 2, 3, 13, 34, 56}, 1706963696},
        {"Europe/Berlin", {2024, 7, 3, 14, 34, 56}, 1720010096},
        // The last second before the clocks go forward, and the first after.
        {"Europe/Berlin", {2024, 3, 31, 1, 59, 59}, 1711846799},
        {"Europe/Berlin", {2024, 3, 31, 3, 0, 0}, 1711846800},
        {"America/New_York", {2024, 11, 3, 0, 59, 59}, 1730609999},
    };
    for (const auto& [zone, civil, seconds] : cases) {
        ScopedTimeZone scoped(zone);
        EXPECT_EQ(LocalCivilToInstant(civil), seconds) << zone << ' ' << civil.hour;
        EXPECT_EQ(InstantToLocalCivil(seconds), civil) << zone << ' ' << civil.hour;
    }
}

TEST(LocalTime, ImpossibleFieldsAreNoInstant)
{
    ScopedTimeZone scoped("Europe/Berlin");
    for (const CivilTime& civil :
         {CivilTime{2024, 2, 30, 0, 0, 0}, CivilTime{2024, 13, 1, 0, 0, 0}, CivilTime{2024, 1, 1, 24, 0, 0},
          CivilTime{2024, 1, 1, 0, 60, 0}, CivilTime{2024, 1, 1, 0, 0, 60}, CivilTime{2024, 1, 1, -1, 0, 0}}) {
        EXPECT_FALSE(LocalCivilToInstant(civil)) << civil.month << '/' << civil.day << ' ' << civil.hour;
    }
}

}  // namespace

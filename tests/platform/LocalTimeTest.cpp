#include "platform/LocalTime.h"
#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <thread>
#include <tuple>

namespace {

// A local civil time, its instant, and what that instant reads as (the same
// civil time but in the spring gap). Instants from Python's zoneinfo with
// fold=0, which reads a gap with the offset before the change.
struct LocalCase {
    const char* zone;
    const char* what;
    DateTime civil;
    std::int64_t instant;
    std::optional<DateTime> shown = std::nullopt;  // nothing: the civil time itself
};

void PrintTo(const LocalCase& c, std::ostream* out)
{
    *out << c.zone << ' ' << c.what;
}

class LocalTimes : public testing::TestWithParam<LocalCase> {};

TEST_P(LocalTimes, AreOneInstantEachAndReadBack)
{
    const LocalCase& c = GetParam();
    ScopedTimeZone zone(c.zone);
    EXPECT_EQ(LocalCivilToInstant(c.civil), c.instant);
    const DateTime shown = c.shown.value_or(c.civil);
    EXPECT_EQ(InstantToLocalCivil(c.instant), shown);
    // What is shown converts back to the same instant.
    EXPECT_EQ(LocalCivilToInstant(shown), c.instant);
}

INSTANTIATE_TEST_SUITE_P(
    Plain, LocalTimes,
    testing::Values(LocalCase{"Asia/Tokyo", "winter", {2024, 2, 3, 21, 34, 56}, 1706963696},
                    LocalCase{"Europe/Berlin", "winter", {2024, 2, 3, 13, 34, 56}, 1706963696},
                    LocalCase{"Europe/Berlin", "summer", {2024, 7, 3, 14, 34, 56}, 1720010096},
                    LocalCase{"America/New_York", "summer", {2021, 7, 1, 12, 0, 0}, 1625155200},
                    LocalCase{"America/New_York", "winter", {2021, 12, 1, 12, 0, 0}, 1638378000},
                    LocalCase{"America/New_York", "before the autumn hour", {2024, 11, 3, 0, 59, 59}, 1730609999}));

// Spring: the hour the clocks skip takes the offset before the change, so it
// shows an hour later.
INSTANTIATE_TEST_SUITE_P(
    SpringGap, LocalTimes,
    testing::Values(
        LocalCase{"Europe/Berlin", "just before", {2024, 3, 31, 1, 59, 59}, 1711846799},
        LocalCase{"Europe/Berlin", "gap start", {2024, 3, 31, 2, 0, 0}, 1711846800, DateTime{2024, 3, 31, 3, 0, 0}},
        LocalCase{"Europe/Berlin", "gap", {2024, 3, 31, 2, 30, 0}, 1711848600, DateTime{2024, 3, 31, 3, 30, 0}},
        LocalCase{"Europe/Berlin", "gap end", {2024, 3, 31, 2, 59, 59}, 1711850399, DateTime{2024, 3, 31, 3, 59, 59}},
        LocalCase{"Europe/Berlin", "just after", {2024, 3, 31, 3, 0, 0}, 1711846800},
        LocalCase{"America/New_York", "just before", {2021, 3, 14, 1, 59, 59}, 1615705199},
        LocalCase{"America/New_York", "gap start", {2021, 3, 14, 2, 0, 0}, 1615705200, DateTime{2021, 3, 14, 3, 0, 0}},
        LocalCase{"America/New_York", "gap", {2021, 3, 14, 2, 30, 0}, 1615707000, DateTime{2021, 3, 14, 3, 30, 0}},
        LocalCase{
            "America/New_York", "gap end", {2021, 3, 14, 2, 59, 59}, 1615708799, DateTime{2021, 3, 14, 3, 59, 59}},
        LocalCase{"America/New_York", "just after", {2021, 3, 14, 3, 0, 0}, 1615705200}));

// Autumn: the hour the clocks pass twice is its first instant, in summer time.
INSTANTIATE_TEST_SUITE_P(
    AutumnFold, LocalTimes,
    testing::Values(LocalCase{"Europe/Berlin", "just before", {2024, 10, 27, 1, 59, 59}, 1729987199},
                    LocalCase{"Europe/Berlin", "fold start", {2024, 10, 27, 2, 0, 0}, 1729987200},
                    LocalCase{"Europe/Berlin", "fold", {2024, 10, 27, 2, 30, 0}, 1729989000},
                    LocalCase{"Europe/Berlin", "fold end", {2024, 10, 27, 2, 59, 59}, 1729990799},
                    LocalCase{"Europe/Berlin", "just after", {2024, 10, 27, 3, 0, 0}, 1729994400},
                    LocalCase{"America/New_York", "just before", {2021, 11, 7, 0, 59, 59}, 1636261199},
                    LocalCase{"America/New_York", "fold start", {2021, 11, 7, 1, 0, 0}, 1636261200},
                    LocalCase{"America/New_York", "fold", {2021, 11, 7, 1, 30, 0}, 1636263000},
                    LocalCase{"America/New_York", "fold end", {2021, 11, 7, 1, 59, 59}, 1636264799},
                    LocalCase{"America/New_York", "just after", {2021, 11, 7, 2, 0, 0}, 1636268400}));

// The second pass of the autumn hour reads as the same civil times as the
// first, which they convert to, an hour earlier.
TEST(LocalTime, TheSecondPassOfTheAutumnHourReadsAsTheFirst)
{
    const std::tuple<const char*, std::int64_t, DateTime> cases[] = {
        {"Europe/Berlin", 1729990800, {2024, 10, 27, 2, 0, 0}},
        {"Europe/Berlin", 1729992600, {2024, 10, 27, 2, 30, 0}},
        {"Europe/Berlin", 1729994399, {2024, 10, 27, 2, 59, 59}},
        {"America/New_York", 1636264800, {2021, 11, 7, 1, 0, 0}},
        {"America/New_York", 1636266600, {2021, 11, 7, 1, 30, 0}},
        {"America/New_York", 1636268399, {2021, 11, 7, 1, 59, 59}},
    };
    for (const auto& [zone, instant, civil] : cases) {
        ScopedTimeZone scoped(zone);
        EXPECT_EQ(InstantToLocalCivil(instant), civil) << zone << ' ' << instant;
        EXPECT_EQ(LocalCivilToInstant(civil), instant - 3600) << zone << ' ' << instant;
    }
}

// Every quarter hour of both change days reads as a civil time that converts
// back to it, or, in the second pass of the autumn hour, to an hour before.
TEST(LocalTime, EveryInstantRoundTrips)
{
    const std::tuple<const char*, std::int64_t> days[] = {
        {"Europe/Berlin", 1711843200 - 86400},     // from 2024-03-30 01:00 local
        {"Europe/Berlin", 1729987200 - 86400},     // from 2024-10-26 02:00 local
        {"America/New_York", 1615705200 - 86400},  // from 2021-03-13 02:00 local
        {"America/New_York", 1636261200 - 86400},  // from 2021-11-06 01:00 local
    };
    for (const auto& [zone, first] : days) {
        ScopedTimeZone scoped(zone);
        for (std::int64_t instant = first; instant < first + 2 * 86400; instant += 900) {
            const std::optional<DateTime> civil = InstantToLocalCivil(instant);
            ASSERT_TRUE(civil) << zone << ' ' << instant;
            const std::optional<std::int64_t> back = LocalCivilToInstant(*civil);
            ASSERT_TRUE(back) << zone << ' ' << instant;
            if (*back != instant) {
                EXPECT_EQ(*back, instant - 3600) << zone << ' ' << instant;
                EXPECT_EQ(InstantToLocalCivil(*back), civil) << zone << ' ' << instant;
            }
        }
    }
}

// mktime starts from what its last call found, so two photos of the autumn
// hour could land an hour apart by the photo read before each. Here no
// conversion depends on another, nor on the thread.
TEST(LocalTime, NoConversionLeansOnTheOneBefore)
{
    ScopedTimeZone zone("America/New_York");
    const DateTime fold{2021, 11, 7, 1, 30, 0};
    constexpr std::int64_t kFirstPass = 1636263000;
    const DateTime summer{2021, 7, 1, 12, 0, 0};
    const DateTime winter{2021, 12, 1, 12, 0, 0};
    const DateTime gap{2021, 3, 14, 2, 30, 0};
    for (const DateTime& before : {summer, winter, gap, fold, winter}) {
        EXPECT_TRUE(LocalCivilToInstant(before));
        EXPECT_EQ(LocalCivilToInstant(fold), kFirstPass) << before.month << '/' << before.day;
    }
    std::optional<std::int64_t> elsewhere;
    std::thread([&] {
        (void)LocalCivilToInstant(winter);
        elsewhere = LocalCivilToInstant(fold);
    }).join();
    EXPECT_EQ(elsewhere, kFirstPass);
}

TEST(LocalTime, ImpossibleFieldsAreNoInstant)
{
    ScopedTimeZone scoped("Europe/Berlin");
    for (const DateTime& civil :
         {DateTime{2024, 2, 30, 0, 0, 0}, DateTime{2024, 13, 1, 0, 0, 0}, DateTime{2024, 1, 1, 24, 0, 0},
          DateTime{2024, 1, 1, 0, 60, 0}, DateTime{2024, 1, 1, 0, 0, 60}, DateTime{2024, 1, 1, -1, 0, 0}}) {
        EXPECT_FALSE(LocalCivilToInstant(civil)) << civil.month << '/' << civil.day << ' ' << civil.hour;
    }
}

}  // namespace

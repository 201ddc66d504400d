// Summer time: a wall-clock time inside the spring-forward gap does not
// exist, and one inside the autumn overlap exists twice. The program follows
// the C library's conversion (mktime with "summer time unknown"), so what it
// writes must be exactly the instant mktime defines, and reading it back
// gives that instant's local time.
#include "core/PackedFileDate.h"
#include "platform/PosixPlatform.h"
#include "tests/support/LocalEpoch.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct SummerTimeCase {
    const char* zone;
    DateTime wallClock;
    const char* what;
};

TEST(SummerTime, WritesTheInstantTheSystemConversionDefines)
{
    const SummerTimeCase cases[] = {
        {"Europe/Berlin", {2024, 3, 31, 2, 30, 0, 0}, "spring gap"},
        {"Europe/Berlin", {2024, 10, 27, 2, 30, 0, 0}, "autumn overlap"},
        {"America/New_York", {2024, 3, 10, 2, 30, 0, 0}, "spring gap"},
        {"America/New_York", {2024, 11, 3, 1, 30, 0, 0}, "autumn overlap"},
    };
    TempDir dir;
    const std::string path = dir.CreateFile("file");
    PosixPlatform platform;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.what);
        ScopedTimeZone zone(c.zone);
        const time_t expected = LocalEpoch(c.wallClock);

        const FileHandle handle = platform.OpenForReadingAndWriting(path);
        ASSERT_GE(handle, 0);
        ASSERT_EQ(platform.FileSetDate(handle, PackFileDate(c.wallClock)), 0);
        const PackedFileDate readBack = platform.FileGetDate(handle);
        platform.FileClose(handle);

        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mtim.tv_sec, expected);

        std::tm local{};
        ::localtime_r(&expected, &local);
        const DateTime shown{
            local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, 0};
        EXPECT_EQ(FileDateToDateTime(readBack), shown);
        // The overlap keeps the wall clock; the gap moves it by the hour skipped.
        const int hourShift = shown.hour - c.wallClock.hour;
        EXPECT_TRUE(hourShift == 0 || hourShift == 1 || hourShift == -1) << hourShift;
        EXPECT_EQ(shown.minute, c.wallClock.minute);
    }
}

}  // namespace

// Summer time: a wall-clock time inside the spring-forward gap does not
// exist, and one inside the autumn overlap exists twice. The program reads the
// gap with the offset in force before the change and the overlap as its first
// instant, so what it writes must be exactly that instant, and reading it back
// gives that instant's local time.
#include "core/dates/PackedFileDate.h"
#include "platform/PosixPlatform.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <ctime>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct SummerTimeCase {
    const char* zone;
    DateTime wallClock;
    const char* what;
    time_t instant;
};

TEST(SummerTime, WritesTheEarlierInstantOfAnOverlapAndTheOffsetBeforeAGap)
{
    const SummerTimeCase cases[] = {
        {"Europe/Berlin", {2024, 3, 31, 2, 30, 0, 0}, "spring gap", 1711848600},
        {"Europe/Berlin", {2024, 10, 27, 2, 30, 0, 0}, "autumn overlap", 1729989000},
        {"America/New_York", {2024, 3, 10, 2, 30, 0, 0}, "spring gap", 1710055800},
        {"America/New_York", {2024, 11, 3, 1, 30, 0, 0}, "autumn overlap", 1730611800},
    };
    TempDir dir;
    const std::string path = dir.CreateFile("file");
    PosixPlatform platform;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.what);
        ScopedTimeZone zone(c.zone);
        const time_t expected = c.instant;

        // In a fresh process, as a user's run starts (the same instant after
        // any other conversion is LocalTimeTest's).
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const auto field = [](int value) { return std::to_string(value); };
            const DateTime& w = c.wallClock;
            ::execl(FDC_SET_FILE_DATE, FDC_SET_FILE_DATE, path.c_str(), field(w.year).c_str(), field(w.month).c_str(),
                    field(w.day).c_str(), field(w.hour).c_str(), field(w.minute).c_str(), field(w.second).c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        struct stat read {};
        ASSERT_EQ(::stat(path.c_str(), &read), 0);
        const std::optional<PackedFileDate> readBack = platform.TimeToLocalDate({read.st_mtim.tv_sec, 0});
        ASSERT_TRUE(readBack);

        struct stat written {};
        ASSERT_EQ(::stat(path.c_str(), &written), 0);
        EXPECT_EQ(written.st_mtim.tv_sec, expected);

        std::tm local{};
        ::localtime_r(&expected, &local);
        const DateTime shown{
            local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, 0};
        EXPECT_EQ(FileDateToDateTime(*readBack), shown);
        // The overlap keeps the wall clock; the gap moves it by the hour skipped.
        const int hourShift = shown.hour - c.wallClock.hour;
        EXPECT_TRUE(hourShift == 0 || hourShift == 1 || hourShift == -1) << hourShift;
        EXPECT_EQ(shown.minute, c.wallClock.minute);
    }
}

}  // namespace

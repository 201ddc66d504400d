/*
 * Runs the change command against fakes and checks which dates end up in the files and in what
 * order things happened. The dialog, the fake platform and the notifier write to one shared log,
 * so a test can compare file access, dialog and errors as a single sequence. A test sets up the
 * selection and any failure first, then calls Run, then reads the log, the dates and whether all
 * was closed.
 */
#include "core/plans/ChangeCommand.h"
#include "core/dates/DateDialog.h"
#include "core/plans/Platform.h"
#include "core/plans/UserNotifier.h"
#include "tests/support/FakeDateDialog.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/InlineCommand.h"
#include "tests/support/ListedFolder.h"
#include "tests/support/LoggingNotifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr PackedFileDate kOldDate = 0x21610000;        // 1996-11-01 00:00:00
// The high half 0x58A6 holds 44 years after 1980, month 5, day 6; the low half 0x645C holds 12, 34
// and 28, the seconds counted in twos.
constexpr PackedFileDate kConfirmedDate = 0x58A6645C;  // 2024-05-06 12:34:56

class ChangeCommandTest : public ::testing::Test {
protected:
    ChangeCommandTest()
    {
        browser.directory = "/data";
        browser.names = {"A", "B", "C"};
        browser.Select({});
        for (const auto& name : browser.names) {
            platform.files["/data/" + name].time = FakePlatform::TimeOf(kOldDate);
        }
        dialog.whileOpen = [this] { log.push_back("dialog"); };
    }

    // Each call builds a new command, so a test that runs twice carries over only what the fixture
    // holds: files, selection, dialog and log.
    void Run() { InlineCommand(platform, platform, notifier).Change(browser.Selected(), dialog); }
    // What the user and the files see, in order: opens run ahead of the sets
    // on other threads, so they are checked on their own.
    EventLog Seen() const { return platform.Events({"dialog", "set", "beep", "error", "open-r "}); }
    PackedFileDate DateOf(const std::string& name)
    {
        return static_cast<PackedFileDate>(platform.files[name].time.seconds);
    }

    // Declared before the platform and the notifier, which are built with it: members are
    // constructed in this order and destroyed in reverse.
    EventLog log;
    ListedFolder browser;
    FakeDateDialog dialog;
    FakePlatform platform{log};
    LoggingNotifier notifier{log};
};

TEST_F(ChangeCommandTest, NothingSelectedDoesNothing)
{
    Run();
    EXPECT_TRUE(log.empty());
}

// A single file is read and closed before the dialog opens, then opened again to be changed, so it
// is not held while the user decides.
TEST_F(ChangeCommandTest, OneFileStartsFromItsDateAndIsChanged)
{
    browser.Select({1});
    Run();
    EXPECT_EQ(dialog.header, "/data/B");
    EXPECT_EQ(dialog.Fields(), "1996/11/01 00:00:00");
    // The confirmed odd second 57 is stored as 56.
    EXPECT_EQ(DateOf("/data/B"), kConfirmedDate);
    EXPECT_EQ(DateOf("/data/A"), kOldDate);
    EXPECT_EQ(log, (EventLog{"open-r /data/B", "close /data/B", "dialog", "open-rw /data/B", "set /data/B",
                             "close /data/B"}));  // one file: nothing to open ahead
}

TEST_F(ChangeCommandTest, SeveralFilesStartFromTheCurrentTimeAndChangeInListOrder)
{
    browser.Select({0, 2});
    Run();
    EXPECT_EQ(dialog.header, "これは現在の日付と時間です。");
    EXPECT_EQ(dialog.Fields(), "2026/12/15 09:08:07");
    // Seen would list an "open-r " entry too, so this also shows that no file's date is read when
    // several are selected.
    EXPECT_EQ(Seen(), (EventLog{"dialog", "set /data/A", "set /data/C"}));
    EXPECT_EQ(platform.Events({"open-rw"}), (EventLog{"open-rw /data/A", "open-rw /data/C"}));
    EXPECT_EQ(DateOf("/data/B"), kOldDate);  // unselected, never opened
    EXPECT_TRUE(platform.AllClosed());
}

TEST_F(ChangeCommandTest, ReadFailuresReportAndNeverShowTheDialog)
{
    browser.Select({0});
    platform.files["/data/A"].readable = false;
    Run();
    // The failed open has no close entry. In the second run the open succeeds, so the close must
    // come, and before the error is shown.
    EXPECT_EQ(log, (EventLog{"open-r /data/A", "error 読み込みファイル/data/Aがオープンできません。"}));

    log.clear();
    platform.files["/data/A"].readable = true;
    platform.files["/data/A"].time = {1'700'000'000, 5};  // no packed form
    Run();
    EXPECT_EQ(log, (EventLog{"open-r /data/A", "close /data/A", "error 日付が取得できません。"}));
    EXPECT_TRUE(platform.AllClosed());
}

TEST_F(ChangeCommandTest, DatesWithTheTopBitSetAreReadable)
{
    browser.Select({0});
    // Years are counted from 1980 in the top seven bits, so the top bit is set from 2044 on: 2049
    // is 69, or 1000101 in binary.
    platform.files["/data/A"].time = FakePlatform::TimeOf(static_cast<PackedFileDate>(0x8A210000u));  // 2049-01-01
    Run();
    EXPECT_EQ(dialog.Fields(), "2049/01/01 00:00:00");
}

TEST_F(ChangeCommandTest, CancelTouchesNothing)
{
    browser.Select({0, 1, 2});
    dialog.result = kModalResultCancel;
    Run();
    // The whole log is compared, not just Seen, so even opening a file ahead of the answer would
    // fail here.
    EXPECT_EQ(log, EventLog{"dialog"});
}

TEST_F(ChangeCommandTest, WriteOpenFailureStopsAfterEarlierFilesChanged)
{
    browser.Select({0, 1, 2});
    platform.files["/data/B"].writable = false;
    Run();
    // A keeps its new date, as nothing is rolled back, and C is never set. Whether C was already
    // opened ahead is left unchecked.
    EXPECT_EQ(Seen(), (EventLog{"dialog", "set /data/A", "beep", "error ﾌｧｲﾙ/data/Bがｵｰﾌﾟﾝできません。"}));
    EXPECT_EQ(DateOf("/data/A"), kConfirmedDate);
    EXPECT_EQ(DateOf("/data/C"), kOldDate);
    EXPECT_TRUE(platform.AllClosed());
}

TEST_F(ChangeCommandTest, YearsWithoutPackedFormFailToSetAndChangeNothing)
{
    for (const char* text : {"1979/12/31 23:59:59", "2100/01/01 00:00:00"}) {
        log.clear();
        browser.Select({0, 1});
        dialog.dateTimeText = text;
        Run();
        // One error for two files, and no set entry: the run ends before any file is touched by a
        // set.
        EXPECT_EQ(Seen(), (EventLog{"dialog", "error 日付がｾｯﾄできません。"})) << text;
        EXPECT_EQ(DateOf("/data/A"), kOldDate);
        EXPECT_TRUE(platform.AllClosed());
    }
}

TEST_F(ChangeCommandTest, PathsJoinTheDirectoryAndTheNameWithOneSeparator)
{
    const struct {
        const char* directory;
        const char* path;
    } cases[] = {{"/", "/A"}, {"/data", "/data/A"}, {"/data/", "/data/A"}, {"/データ", "/データ/A"}};
    for (const auto& c : cases) {
        log.clear();
        browser.directory = c.directory;
        browser.Select({0});
        Run();
        // front() on an empty log is undefined, so this has to stop the test. Only the first entry
        // counts, as the fixture creates files under /data alone.
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front(), std::string("open-r ") + c.path) << c.directory;
    }
}

TEST_F(ChangeCommandTest, OneFileIsOpenedInsideItsDirectoryLikeTheRun)
{
    // Relative opens are what make paths longer than PATH_MAX work.
    browser.Select({1});
    Run();
    // Two entries for the two opens of a single file's run, one to read and one to change.
    EXPECT_EQ(platform.scopes, (std::vector<std::string>{"/data/", "/data/"}));
    EXPECT_TRUE(platform.AllClosed());  // the directory too
}

TEST_F(ChangeCommandTest, NamesStayRawBytes)
{
    // 0x93 cannot start a UTF-8 character, so a conversion on the way would alter the name and the
    // file would keep its old date.
    const std::string shiftJisName = "\x93\xfa\x95\x74.txt";  // "日付.txt" in Shift-JIS
    browser.names = {shiftJisName};
    browser.Select({0});
    platform.files["/data/" + shiftJisName].time = FakePlatform::TimeOf(kOldDate);
    Run();
    EXPECT_EQ(DateOf("/data/" + shiftJisName), kConfirmedDate);
}

}  // namespace

/*
 * Runs a date change over three fake files, takes it back again, and checks what each run returns,
 * logs and leaves behind. ApplyChange returns an undo list holding names with their times before
 * and after; RestoreChange reads that list and returns whatever is still to be taken back. The
 * fake platform and the notifier write to one shared event log, so a test clears it when only the
 * later run's events should count. ReportRunResult turns a finished result into notifier calls.
 */
#include "core/ChangeRun.h"
#include "core/ChangeCommand.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/LoggingNotifier.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr PackedFileDate kNewDate = 0x58A6645C;  // 2024-05-06 12:34:56

// Records progress and stops once a given number of files has begun.
class StopAfter final : public RunObserver {
public:
    explicit StopAfter(std::size_t files) : limit_(files) {}
    std::vector<std::string> advances;

    void Advance(std::size_t done, std::size_t total, std::string_view name) override
    {
        advances.push_back(std::to_string(done) + "/" + std::to_string(total) + " " + std::string(name));
    }
    // Counts the entries in advances, which is not cleared between runs, so an observer used for
    // two runs adds them up. With a limit of 2 it answers true from the second Advance on.
    bool ShouldStop() override { return advances.size() >= limit_; }

private:
    std::size_t limit_;
};

class ChangeRunTest : public ::testing::Test {
protected:
    ChangeRunTest()
    {
        plan.directory = "/d/";
        // The letter's code keeps the times apart: 'A' is 65, so /d/A starts at {1000065, 565} and
        // /d/B at {1000066, 566}. Times swapped between two files would fail a comparison.
        for (const char* name : {"A", "B", "C"}) {
            plan.names.Add(name);
            platform.files[std::string("/d/") + name].time = {1'000'000 + name[0], 500 + name[0]};
        }
        plan.date = kNewDate;
    }

    FileTime Time(const char* name) { return platform.files[std::string("/d/") + name].time; }

    // Must stay above the platform and the notifier: members are built in declaration order, and
    // both take the log in their initialisers.
    EventLog log;
    FakePlatform platform{log};
    LoggingNotifier notifier{log};
    ChangePlan plan;
    // SIZE_MAX entries are never reached, so this observer lets a run go on to the end of its list
    // or to a failure.
    StopAfter endless{SIZE_MAX};
};

TEST_F(ChangeRunTest, RemembersEachChangedFileWithItsTimesInListOrder)
{
    const RunResult result = ApplyChange(plan, platform, endless);
    EXPECT_EQ(result.done, 3u);
    EXPECT_FALSE(result.failure);
    // The number counts the files finished before the named one, so the first report is 0/3 and no
    // 3/3 is sent.
    EXPECT_EQ(endless.advances, (std::vector<std::string>{"0/3 A", "1/3 B", "2/3 C"}));
    EXPECT_EQ(platform.Events({"set"}), (EventLog{"set /d/A", "set /d/B", "set /d/C"}));
    ASSERT_EQ(result.undo.Size(), 3u);
    EXPECT_EQ(result.undo.directory, "/d/");
    EXPECT_EQ(result.undo.names[1], "B");
    EXPECT_EQ(result.undo.before[1], (FileTime{1'000'000 + 'B', 500 + 'B'}));
    // The packed date arrives unchanged as the first value, and the second is cleared to 0 instead
    // of keeping the old 566.
    EXPECT_EQ(result.undo.after[1], (FileTime{kNewDate, 0}));
    ASSERT_EQ(result.newTimes.Size(), 3u);
    EXPECT_EQ(result.newTimes.times[2], (FileTime{kNewDate, 0}));
    // The directory is entered once for each file, not once for the whole run.
    EXPECT_EQ(platform.scopes, (std::vector<std::string>{"/d/", "/d/", "/d/"}));
    EXPECT_TRUE(platform.AllClosed());
}

TEST_F(ChangeRunTest, FailureAndStopEndTheRunAndKeepWhatWasChanged)
{
    platform.files["/d/B"].writable = false;
    RunResult result = ApplyChange(plan, platform, endless);
    EXPECT_EQ(platform.Events({"set"}), EventLog{"set /d/A"});  // C at most opened ahead, never set
    ASSERT_TRUE(result.failure);
    EXPECT_EQ(result.failure->message, "ﾌｧｲﾙ/d/Bがｵｰﾌﾟﾝできません。");
    EXPECT_TRUE(result.failure->warningSound);
    EXPECT_TRUE(platform.AllClosed());
    ASSERT_EQ(result.undo.Size(), 1u);  // A can be taken back
    EXPECT_EQ(result.undo.names[0], "A");

    // A default entry drops the write block, so the next run gets past opening B and fails at
    // setting its date instead.
    platform.files["/d/B"] = {};
    platform.files["/d/B"].setFails = true;
    result = ApplyChange(plan, platform, endless);
    ASSERT_TRUE(result.failure);
    EXPECT_EQ(result.failure->message, "日付がｾｯﾄできません。");
    EXPECT_FALSE(result.failure->warningSound);
    EXPECT_TRUE(platform.AllClosed());

    platform.files["/d/B"].setFails = false;
    // A has had the new date since the first run and is still set again below. Without this clear,
    // the sets of the earlier runs would be counted too.
    log.clear();
    // The second Advance, for B, reaches the limit. B is still set, and the run ends before C.
    StopAfter two(2);
    result = ApplyChange(plan, platform, two);
    EXPECT_TRUE(result.stopped);
    EXPECT_FALSE(result.failure);
    EXPECT_EQ(result.done, 2u);
    EXPECT_EQ(platform.Events({"set"}), (EventLog{"set /d/A", "set /d/B"}));  // the file in hand is finished
    EXPECT_TRUE(platform.AllClosed());
}

TEST_F(ChangeRunTest, RestoreGivesEveryFileItsTimeBackInOrder)
{
    // Copied before the change, because ApplyChange overwrites the times in the fake files.
    const FileTime a = Time("A");
    const FileTime c = Time("C");
    const RunResult change = ApplyChange(plan, platform, endless);
    log.clear();
    const RunResult restore = RestoreChange(change.undo, platform, endless);
    EXPECT_EQ(platform.Events({"set"}), (EventLog{"set /d/A", "set /d/B", "set /d/C"}));
    EXPECT_EQ(Time("A"), a);
    EXPECT_EQ(Time("C"), c);
    EXPECT_TRUE(restore.undo.Empty());  // nothing left to take back
    EXPECT_EQ(restore.newTimes.times[0], a);
    EXPECT_TRUE(restore.changedSince.empty());
}

TEST_F(ChangeRunTest, RestoreLeavesAFileChangedSinceAloneAndNamesIt)
{
    const RunResult change = ApplyChange(plan, platform, endless);
    // Differs from the "after" time in the undo list, {kNewDate, 0}, which is how the restore can
    // tell that something else has changed B.
    const FileTime touched{2'000'000'000, 7};
    platform.files["/d/B"].time = touched;
    log.clear();
    const RunResult restore = RestoreChange(change.undo, platform, endless);
    EXPECT_EQ(Time("B"), touched);
    EXPECT_EQ(restore.changedSince, std::vector<std::string>{"/d/B"});
    EXPECT_EQ(Time("C"), (FileTime{1'000'000 + 'C', 500 + 'C'}));  // the others are still restored

    ReportRunResult(restore, notifier);
    EXPECT_EQ(log.back(),
              "information "
              "次のファイルは、変更のあとで\nほかのプログラムが日付を変えたため、\n元に戻しませんでした。\n- /d/B");
}

TEST_F(ChangeRunTest, RestoreSkipsWhatItCannotGiveBackAndKeepsItForAnotherTry)
{
    const RunResult change = ApplyChange(plan, platform, endless);
    // Either condition ends an ApplyChange run with a failure. A restore records the file as
    // skipped and goes on to the next.
    platform.files["/d/A"].setFails = true;
    platform.files["/d/B"].writable = false;
    RunResult restore = RestoreChange(change.undo, platform, endless);
    EXPECT_FALSE(restore.failure);
    EXPECT_EQ(restore.skipped, (std::vector<std::string>{"/d/A", "/d/B"}));
    EXPECT_EQ(Time("C"), (FileTime{1'000'000 + 'C', 500 + 'C'}));  // restored all the same
    ASSERT_EQ(restore.undo.Size(), 2u);
    EXPECT_EQ(restore.undo.names[0], "A");
    EXPECT_EQ(restore.undo.names[1], "B");
    EXPECT_TRUE(platform.AllClosed());

    platform.files["/d/A"].setFails = false;
    platform.files["/d/B"].writable = true;
    // The call finishes before its result replaces restore, so the undo list it reads stays whole
    // while it runs.
    restore = RestoreChange(restore.undo, platform, endless);
    EXPECT_TRUE(restore.skipped.empty());
    EXPECT_TRUE(restore.undo.Empty());
    EXPECT_EQ(Time("A"), (FileTime{1'000'000 + 'A', 500 + 'A'}));
    EXPECT_EQ(Time("B"), (FileTime{1'000'000 + 'B', 500 + 'B'}));
}

TEST_F(ChangeRunTest, AStoppedRestoreKeepsWhatItDidNotReach)
{
    const RunResult change = ApplyChange(plan, platform, endless);
    // One Advance is enough to stop, so only A gets its time back.
    StopAfter one(1);
    const RunResult restore = RestoreChange(change.undo, platform, one);
    EXPECT_TRUE(restore.stopped);
    EXPECT_EQ(Time("A"), (FileTime{1'000'000 + 'A', 500 + 'A'}));
    ASSERT_EQ(restore.undo.Size(), 2u);
    EXPECT_EQ(restore.undo.names[0], "B");
    // Index 1 is now C. The "after" times move along with the names, so a later restore can still
    // check for changes made in between.
    EXPECT_EQ(restore.undo.after[1], (FileTime{kNewDate, 0}));
}

TEST_F(ChangeRunTest, AFileThatAlreadyHadTheDateHasNothingToTakeBack)
{
    // So a second name of one file (a link) is remembered once, by the first.
    platform.files["/d/B"].time = {kNewDate, 0};
    // B is set and counted like the others, but its times before and after are equal, so only A
    // and C enter the undo list.
    const RunResult change = ApplyChange(plan, platform, endless);
    EXPECT_EQ(change.done, 3u);
    EXPECT_EQ(change.newTimes.Size(), 3u);
    ASSERT_EQ(change.undo.Size(), 2u);
    EXPECT_EQ(change.undo.names[1], "C");
}

TEST(ReportRunResult, SoundBeforeTheMessageAndALongListCut)
{
    EventLog log;
    LoggingNotifier notifier{log};
    RunResult result;
    result.failure = RunFailure{"m", true};
    for (int i = 0; i < 25; ++i) {
        result.changedSince.push_back("/f" + std::to_string(i));
    }
    ReportRunResult(result, notifier);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "beep");
    EXPECT_EQ(log[1], "error m");
    // A notice, not an error, with the names as a list of their own.
    EXPECT_EQ(log[2].rfind("information ", 0), 0u);
    // The 25 names run from /f0 to /f24. The first 20 are listed, up to /f19, and the last line
    // counts the other 5.
    EXPECT_NE(log[2].find("\n- /f19\n- ほか 5 件"), std::string::npos);

    log.clear();
    result = {};
    result.stopped = true;
    ReportRunResult(result, notifier);
    EXPECT_TRUE(log.empty());  // a stop is what the user asked for
}

}  // namespace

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
    bool ShouldStop() override { return advances.size() >= limit_; }

private:
    std::size_t limit_;
};

class ChangeRunTest : public ::testing::Test {
protected:
    ChangeRunTest()
    {
        plan.directory = "/d/";
        for (const char* name : {"A", "B", "C"}) {
            plan.names.Add(name);
            platform.files[std::string("/d/") + name].time = {1'000'000 + name[0], 500 + name[0]};
        }
        plan.date = kNewDate;
    }

    FileTime Time(const char* name) { return platform.files[std::string("/d/") + name].time; }

    EventLog log;
    FakePlatform platform{log};
    LoggingNotifier notifier{log};
    ChangePlan plan;
    StopAfter endless{SIZE_MAX};
};

TEST_F(ChangeRunTest, RemembersEachChangedFileWithItsTimesInListOrder)
{
    const RunResult result = ApplyChange(plan, platform, endless);
    EXPECT_EQ(result.done, 3u);
    EXPECT_FALSE(result.failure);
    EXPECT_EQ(endless.advances, (std::vector<std::string>{"0/3 A", "1/3 B", "2/3 C"}));
    ASSERT_EQ(result.record.Size(), 3u);
    EXPECT_EQ(result.record.directory, "/d/");
    EXPECT_EQ(result.record.names[1], "B");
    EXPECT_EQ(result.record.before[1], (FileTime{1'000'000 + 'B', 500 + 'B'}));
    EXPECT_EQ(result.record.after[1], (FileTime{kNewDate, 0}));
    EXPECT_EQ(platform.scopes, (std::vector<std::string>{"/d/", "/d/", "/d/"}));
}

TEST_F(ChangeRunTest, FailureAndStopEndTheRunAndKeepWhatWasChanged)
{
    platform.files["/d/B"].writable = false;
    RunResult result = ApplyChange(plan, platform, endless);
    EXPECT_EQ(log, (EventLog{"open-rw /d/A", "set /d/A", "close /d/A", "open-rw /d/B"}));
    ASSERT_TRUE(result.failure);
    EXPECT_EQ(result.failure->message, "ﾌｧｲﾙ/d/Bがｵｰﾌﾟﾝできません。");
    EXPECT_TRUE(result.failure->warningSound);
    ASSERT_EQ(result.record.Size(), 1u);  // A can be taken back
    EXPECT_EQ(result.record.names[0], "A");

    platform.files["/d/B"] = {};
    platform.files["/d/B"].setFails = true;
    result = ApplyChange(plan, platform, endless);
    ASSERT_TRUE(result.failure);
    EXPECT_EQ(result.failure->message, "日付がｾｯﾄできません。");
    EXPECT_FALSE(result.failure->warningSound);
    EXPECT_TRUE(platform.AllClosed());

    platform.files["/d/B"].setFails = false;
    log.clear();
    StopAfter two(2);
    result = ApplyChange(plan, platform, two);
    EXPECT_TRUE(result.stopped);
    EXPECT_FALSE(result.failure);
    EXPECT_EQ(result.done, 2u);
    EXPECT_EQ(log.back(), "close /d/B");  // the file in hand is finished, C never opened
}

TEST_F(ChangeRunTest, RestoreGivesEveryFileItsTimeBackInOrder)
{
    const FileTime a = Time("A");
    const FileTime c = Time("C");
    const RunResult change = ApplyChange(plan, platform, endless);
    log.clear();
    const RunResult restore = RestoreChange(change.record, platform, endless);
    EXPECT_EQ(log, (EventLog{"open-rw /d/A", "restore /d/A", "close /d/A", "open-rw /d/B", "restore /d/B", "close /d/B",
                             "open-rw /d/C", "restore /d/C", "close /d/C"}));
    EXPECT_EQ(Time("A"), a);
    EXPECT_EQ(Time("C"), c);
    EXPECT_TRUE(restore.record.Empty());  // nothing left to take back
    EXPECT_TRUE(restore.changedSince.empty());
}

TEST_F(ChangeRunTest, RestoreLeavesAFileChangedSinceAloneAndNamesIt)
{
    const RunResult change = ApplyChange(plan, platform, endless);
    const FileTime touched{2'000'000'000, 7};
    platform.files["/d/B"].time = touched;
    log.clear();
    const RunResult restore = RestoreChange(change.record, platform, endless);
    EXPECT_EQ(Time("B"), touched);
    EXPECT_EQ(restore.changedSince, std::vector<std::string>{"/d/B"});
    EXPECT_EQ(Time("C"), (FileTime{1'000'000 + 'C', 500 + 'C'}));  // the others are still restored

    ReportRunResult(restore, notifier);
    EXPECT_EQ(log.back(),
              "information "
              "次のファイルは、変更のあとで\nほかのプログラムが日付を変えたため、\n元に戻しませんでした。\n- /d/B");
}

TEST_F(ChangeRunTest, RestoreStopsAtTheFirstFailureAndKeepsTheRestForAnotherTry)
{
    const RunResult change = ApplyChange(plan, platform, endless);
    platform.files["/d/B"].writable = false;
    RunResult restore = RestoreChange(change.record, platform, endless);
    ASSERT_TRUE(restore.failure);
    EXPECT_EQ(restore.failure->message, "ﾌｧｲﾙ/d/Bがｵｰﾌﾟﾝできません。");
    EXPECT_EQ(Time("C"), (FileTime{kNewDate, 0}));  // not reached
    ASSERT_EQ(restore.record.Size(), 2u);
    EXPECT_EQ(restore.record.names[0], "B");

    platform.files["/d/B"].writable = true;
    restore = RestoreChange(restore.record, platform, endless);
    EXPECT_FALSE(restore.failure);
    EXPECT_EQ(Time("C"), (FileTime{1'000'000 + 'C', 500 + 'C'}));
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
    EXPECT_NE(log[2].find("\n- /f19\n- ほか 5 件"), std::string::npos);

    log.clear();
    result = {};
    result.stopped = true;
    ReportRunResult(result, notifier);
    EXPECT_TRUE(log.empty());  // a stop is what the user asked for
}

TEST(NameList, KeepsRawBytesInOrder)
{
    NameList names;
    for (const std::string& name : {std::string("a"), std::string(), std::string("\x93\xfa\0b", 4)}) {
        names.Add(name);
    }
    ASSERT_EQ(names.Size(), 3u);
    EXPECT_EQ(names[0], "a");
    EXPECT_EQ(names[1], "");
    EXPECT_EQ(names[2], std::string_view("\x93\xfa\0b", 4));
}

}  // namespace

#include "core/plans/PlanJob.h"
#include "core/plans/ChangeCommand.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/ForwardingPlatform.h"
#include "tests/support/LoggingNotifier.h"
#include "tests/support/RunPlan.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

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

class PlanJobTest : public ::testing::Test {
protected:
    PlanJobTest()
    {
        for (const char* name : {"A", "B", "C"}) {
            files.Add(name, false);
            platform.files[std::string("/d/") + name].time = {1'000'000 + name[0], 500 + name[0]};
        }
        plan = Plan::SetAll(files, FileTime{kNewDate, 0}, 0);
    }

    // The three files, each to get times[i] where it still has expected[i].
    Plan Recorded(std::vector<FileTime> times, std::vector<FileTime> expected) const
    {
        return {files, Plan::Purpose::Change, RecordedTimes{std::move(times), std::move(expected), {}}};
    }

    FileTime Time(const char* name) { return platform.files[std::string("/d/") + name].time; }

    EventLog log;
    FakePlatform platform{log};
    LoggingNotifier notifier{log};
    FileSet files{"/d/"};
    Plan plan;
    StopAfter endless{SIZE_MAX};
};

TEST_F(PlanJobTest, RemembersEachChangedFileWithItsTimesInListOrder)
{
    const RunResult result = RunPlan(plan, platform, endless);
    EXPECT_EQ(result.done, 3u);
    EXPECT_FALSE(result.failure);
    EXPECT_EQ(endless.advances, (std::vector<std::string>{"0/3 A", "1/3 B", "2/3 C"}));
    EXPECT_EQ(platform.Events({"set"}), (EventLog{"set /d/A", "set /d/B", "set /d/C"}));
    ASSERT_EQ(result.undo.Size(), 3u);
    EXPECT_EQ(result.undo.files.Folder(), "/d/");
    EXPECT_EQ(result.undo.files[1], "B");
    EXPECT_EQ(result.undo.before[1], (FileTime{1'000'000 + 'B', 500 + 'B'}));
    EXPECT_EQ(result.undo.after[1], (FileTime{kNewDate, 0}));
    ASSERT_EQ(result.newTimes.Size(), 3u);
    EXPECT_EQ(result.newTimes.times[2], (FileTime{kNewDate, 0}));
    EXPECT_EQ(platform.scopes, (std::vector<std::string>{"/d/", "/d/", "/d/"}));
    EXPECT_TRUE(platform.AllClosed());
}

TEST_F(PlanJobTest, FailureAndStopEndTheRunAndKeepWhatWasChanged)
{
    platform.files["/d/B"].writable = false;
    RunResult result = RunPlan(plan, platform, endless);
    EXPECT_EQ(platform.Events({"set"}), EventLog{"set /d/A"});  // C at most opened ahead, never set
    ASSERT_TRUE(result.failure);
    EXPECT_EQ(result.failure->message, "ﾌｧｲﾙ/d/Bがｵｰﾌﾟﾝできません。");
    EXPECT_TRUE(result.failure->warningSound);
    EXPECT_TRUE(platform.AllClosed());
    ASSERT_EQ(result.undo.Size(), 1u);  // A can be taken back
    EXPECT_EQ(result.undo.files[0], "A");

    platform.files["/d/B"] = {};
    platform.files["/d/B"].setFails = true;
    result = RunPlan(plan, platform, endless);
    ASSERT_TRUE(result.failure);
    EXPECT_EQ(result.failure->message, "日付がｾｯﾄできません。");
    EXPECT_FALSE(result.failure->warningSound);
    EXPECT_TRUE(platform.AllClosed());

    platform.files["/d/B"].setFails = false;
    log.clear();
    StopAfter two(2);
    result = RunPlan(plan, platform, two);
    EXPECT_TRUE(result.stopped);
    EXPECT_FALSE(result.failure);
    EXPECT_EQ(result.done, 2u);
    EXPECT_EQ(platform.Events({"set"}), (EventLog{"set /d/A", "set /d/B"}));  // the file in hand is finished
    EXPECT_TRUE(platform.AllClosed());
}

TEST_F(PlanJobTest, RestoreGivesEveryFileItsTimeBackInOrder)
{
    const FileTime a = Time("A");
    const FileTime c = Time("C");
    const RunResult change = RunPlan(plan, platform, endless);
    log.clear();
    const RunResult restore = RunPlan(Plan::Restore(change.undo), platform, endless);
    EXPECT_EQ(platform.Events({"set"}), (EventLog{"set /d/A", "set /d/B", "set /d/C"}));
    EXPECT_EQ(Time("A"), a);
    EXPECT_EQ(Time("C"), c);
    EXPECT_TRUE(restore.undo.Empty());  // nothing left to take back
    EXPECT_EQ(restore.newTimes.times[0], a);
    EXPECT_TRUE(restore.changedSince.empty());
}

TEST_F(PlanJobTest, RestoreLeavesAFileChangedSinceAloneAndNamesIt)
{
    const RunResult change = RunPlan(plan, platform, endless);
    const FileTime touched{2'000'000'000, 7};
    platform.files["/d/B"].time = touched;
    log.clear();
    const RunResult restore = RunPlan(Plan::Restore(change.undo), platform, endless);
    EXPECT_EQ(Time("B"), touched);
    EXPECT_EQ(restore.changedSince, std::vector<std::string>{"/d/B"});
    EXPECT_EQ(Time("C"), (FileTime{1'000'000 + 'C', 500 + 'C'}));  // the others are still restored

    ReportRunResult(restore, notifier);
    EXPECT_EQ(log.back(),
              "information "
              "次のファイルは、変更のあとで\nほかのプログラムが日付を変えたため、\n元に戻しませんでした。\n- /d/B");
}

TEST_F(PlanJobTest, RestoreSkipsWhatItCannotGiveBackAndKeepsItForAnotherTry)
{
    const RunResult change = RunPlan(plan, platform, endless);
    platform.files["/d/A"].setFails = true;
    platform.files["/d/B"].writable = false;
    RunResult restore = RunPlan(Plan::Restore(change.undo), platform, endless);
    EXPECT_FALSE(restore.failure);
    EXPECT_EQ(restore.skipped, (std::vector<std::string>{"/d/A", "/d/B"}));
    EXPECT_EQ(Time("C"), (FileTime{1'000'000 + 'C', 500 + 'C'}));  // restored all the same
    ASSERT_EQ(restore.undo.Size(), 2u);
    EXPECT_EQ(restore.undo.files[0], "A");
    EXPECT_EQ(restore.undo.files[1], "B");
    EXPECT_TRUE(platform.AllClosed());

    platform.files["/d/A"].setFails = false;
    platform.files["/d/B"].writable = true;
    restore = RunPlan(Plan::Restore(restore.undo), platform, endless);
    EXPECT_TRUE(restore.skipped.empty());
    EXPECT_TRUE(restore.undo.Empty());
    EXPECT_EQ(Time("A"), (FileTime{1'000'000 + 'A', 500 + 'A'}));
    EXPECT_EQ(Time("B"), (FileTime{1'000'000 + 'B', 500 + 'B'}));
}

TEST_F(PlanJobTest, AStoppedRestoreKeepsWhatItDidNotReach)
{
    const RunResult change = RunPlan(plan, platform, endless);
    StopAfter one(1);
    const RunResult restore = RunPlan(Plan::Restore(change.undo), platform, one);
    EXPECT_TRUE(restore.stopped);
    EXPECT_EQ(Time("A"), (FileTime{1'000'000 + 'A', 500 + 'A'}));
    ASSERT_EQ(restore.undo.Size(), 2u);
    EXPECT_EQ(restore.undo.files[0], "B");
    EXPECT_EQ(restore.undo.after[1], (FileTime{kNewDate, 0}));
}

TEST_F(PlanJobTest, AFileThatAlreadyHadTheDateHasNothingToTakeBack)
{
    // So a second name of one file (a link) is remembered once, by the first.
    platform.files["/d/B"].time = {kNewDate, 0};
    const RunResult change = RunPlan(plan, platform, endless);
    EXPECT_EQ(change.done, 3u);
    EXPECT_EQ(change.newTimes.Size(), 3u);
    ASSERT_EQ(change.undo.Size(), 2u);
    EXPECT_EQ(change.undo.files[1], "C");
}

TEST_F(PlanJobTest, EachTargetFindsEachFilesNewTime)
{
    struct Case {
        const char* what;
        Plan plan;
        std::vector<FileTime> expected;  // A, B, C afterwards
        EventLog sets;
    };
    const FileTime a{1'000, 5};
    const FileTime b{5'000, 7};
    const FileTime c{9'000, 999'999'999};
    // B already lies within the confirmed two-second step: left exactly as it is.
    const FileTime step{b.seconds - 1, 0};
    const std::vector<Case> cases = {
        {"one time", Plan::SetAll(files, step, 2'000'000'000), {step, b, step}, {"set /d/A", "set /d/C"}},
        // B moved since it was read.
        {"recorded", Recorded({{7, 1}, {8, 2}, {9, 3}}, {a, {1, 1}, c}), {{7, 1}, b, {9, 3}}, {"set /d/A", "set /d/C"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        platform.files["/d/A"].time = a;
        platform.files["/d/B"].time = b;
        platform.files["/d/C"].time = c;
        log.clear();
        const RunResult result = RunPlan(test.plan, platform, endless);
        EXPECT_FALSE(result.failure);
        EXPECT_EQ(platform.Events({"set"}), test.sets);
        EXPECT_EQ((std::vector<FileTime>{Time("A"), Time("B"), Time("C")}), test.expected);
        // Ctrl+Z takes back exactly the files that were set.
        EXPECT_EQ(result.undo.Size(), test.sets.size());
        EXPECT_TRUE(platform.AllClosed());
    }
}

TEST_F(PlanJobTest, AFileMovedSinceThePlanIsLeftAloneAndNamed)
{
    const RunResult result =
        RunPlan(Recorded({{7, 0}, {8, 0}, {9, 0}}, {Time("A"), {1, 1}, Time("C")}), platform, endless);
    EXPECT_FALSE(result.failure);
    EXPECT_EQ(result.changedSince, std::vector<std::string>{"/d/B"});
    EXPECT_EQ(result.unsettled, NameList{"B"});  // its row is read again
    EXPECT_EQ(result.done, 2u);
}

// Volumes keep times in steps of their own; a read-back in the volume's step
// is the time asked for. One that is not (ignored, moved) fails, and a file
// left moved is put back at once, or kept for Ctrl+Z where it cannot be.
TEST_F(PlanJobTest, EachVolumeKeepsTimesAsFinelyAsItCan)
{
    struct Case {
        const char* what;
        std::function<void(FakeFile&)> volume;
        std::vector<FileTime> after;  // A, B, C
        std::size_t done;
        std::size_t undo;
        bool leftChanged;
    };
    // Times each volume can hold, so that they tell nothing of its step.
    const FileTime a{1'000, 0};
    const FileTime b{5'000, 0};
    const FileTime c{9'000, 0};
    const std::vector<FileTime> wanted{{2'000, 123'456'789}, {3'001, 500}, {4'001, 999'999'999}};
    const std::vector<Case> cases = {
        {"1 ns", [](FakeFile&) {}, wanted, 3, 3, false},
        {"100 ns",
         [](FakeFile& f) { f.stepNs = 100; },
         {{2'000, 123'456'700}, {3'001, 500}, {4'001, 999'999'900}},
         3,
         3,
         false},
        {"1 s", [](FakeFile& f) { f.stepNs = 1'000'000'000; }, {{2'000, 0}, {3'001, 0}, {4'001, 0}}, 3, 3, false},
        {"2 s", [](FakeFile& f) { f.stepNs = 2'000'000'000; }, {{2'000, 0}, {3'000, 0}, {4'000, 0}}, 3, 3, false},
        {"sets ignored", [](FakeFile& f) { f.ignoresSets = true; }, {a, b, c}, 0, 0, false},
        {"clamped, put back",
         [](FakeFile& f) {
             f.latest = FileTime{1'500, 0};
         },
         {a, b, c},
         0,
         0,
         false},
        {"moved by an hour, also when put back",
         [](FakeFile& f) { f.movedNs = 3'600'000'000'000; },
         {{a.seconds + 3'600, a.nanoseconds}, b, c},
         0,
         1,
         true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        for (const auto& [name, time] : {std::pair{"/d/A", a}, std::pair{"/d/B", b}, std::pair{"/d/C", c}}) {
            platform.files[name] = {};
            platform.files[name].time = time;
            test.volume(platform.files[name]);
        }
        const RunResult result = RunPlan(Recorded(wanted, {a, b, c}), platform, endless);
        EXPECT_EQ((std::vector<FileTime>{Time("A"), Time("B"), Time("C")}), test.after);
        EXPECT_EQ(result.done, test.done);
        EXPECT_EQ(result.failure.has_value(), test.done < 3);
        EXPECT_EQ(result.failure && result.failure->fileLeftChanged, test.leftChanged);
        ASSERT_EQ(result.undo.Size(), test.undo);
        // What Ctrl+Z is given is what each file holds.
        for (std::size_t i = 0; i < test.undo; ++i) {
            EXPECT_EQ(result.undo.after[i], test.after[i]);
        }
        EXPECT_TRUE(platform.AllClosed());
    }
}

TEST_F(PlanJobTest, ATimeTheVolumeCannotHoldIsRefusedBeforeAnyFileChanges)
{
    platform.limits["/d/"] = {{0, 0}, {kNewDate - 1, 0}};
    RunResult result = RunPlan(plan, platform, endless);
    ASSERT_TRUE(result.failure);
    EXPECT_TRUE(result.failure->beyondVolume);
    EXPECT_EQ(result.failure->message, "日付がｾｯﾄできません。");
    EXPECT_EQ(platform.Events({"open", "set"}), EventLog{});
    EXPECT_TRUE(result.undo.Empty());

    // One file's time beyond is enough; a restore asks for times the volume held.
    Plan recorded = Recorded({{7, 0}, {kNewDate, 0}, {9, 0}}, {Time("A"), Time("B"), Time("C")});
    result = RunPlan(recorded, platform, endless);
    ASSERT_TRUE(result.failure);
    EXPECT_EQ(platform.Events({"set"}), EventLog{});

    recorded.purpose = Plan::Purpose::Restore;
    result = RunPlan(recorded, platform, endless);
    EXPECT_FALSE(result.failure);
    EXPECT_EQ(platform.Events({"set"}).size(), 3u);
}

TEST_F(PlanJobTest, AnotherFileUnderAListedNameIsLeftAloneThoughItsTimeIsTheSame)
{
    for (const char* name : {"/d/A", "/d/B", "/d/C"}) {
        platform.files[name].size = 100;
        platform.files[name].changed = {77, 0};
    }
    plan = Recorded({{7, 0}, {8, 0}, {9, 0}}, {Time("A"), Time("B"), Time("C")});
    std::get<RecordedTimes>(plan.target).stamps = {
        {{1, 0}, 100, {77, 0}}, {{1, 1}, 100, {77, 0}}, {{1, 2}, 100, {77, 0}}};
    platform.files["/d/B"].inode = 42;         // renamed over it
    platform.files["/d/C"].changed = {78, 0};  // rewritten, its time copied back
    const RunResult result = RunPlan(plan, platform, endless);
    EXPECT_FALSE(result.failure);
    EXPECT_EQ(result.changedSince, (std::vector<std::string>{"/d/B", "/d/C"}));
    EXPECT_EQ(platform.Events({"set"}), EventLog{"set /d/A"});
}

TEST_F(PlanJobTest, ALinkInAListedFilesPlaceIsNotFollowed)
{
    platform.files["/d/B"].link = true;
    const FileTime b = Time("B");
    RunResult result = RunPlan(plan, platform, endless);
    EXPECT_EQ(Time("B"), b);
    EXPECT_EQ(result.changedSince, std::vector<std::string>{"/d/B"});
    EXPECT_EQ(platform.Events({"set"}), (EventLog{"set /d/A", "set /d/C"}));

    // Listed as a link, it is followed, and again when taken back.
    FileSet listed("/d/");
    for (const char* name : {"A", "B", "C"}) {
        listed.Add(name, name[0] == 'B');
    }
    result = RunPlan(Plan::SetAll(listed, FileTime{kNewDate, 0}, 0), platform, endless);
    EXPECT_EQ(Time("B"), (FileTime{kNewDate, 0}));
    EXPECT_EQ(std::vector<std::uint32_t>(result.undo.files.Links().begin(), result.undo.files.Links().end()),
              std::vector<std::uint32_t>{0});  // B is the record's first
    RunPlan(Plan::Restore(result.undo), platform, endless);
    EXPECT_EQ(Time("B"), b);
}

// The fake behind a gate: an open or a close of one name waits until the
// test lets it go, as a share that stops answering for one file. Every open
// takes a millisecond, as on a share, so that files are opened one by one.
class GatedPlatform final : public ForwardingPlatform {
public:
    explicit GatedPlatform(FakePlatform& inner) : ForwardingPlatform(inner, Batches::OneByOne) {}

    std::string heldOpen;
    std::string heldClose;
    // A set of this name waits until a held call is out, so that it is.
    std::string setAfterHold;

    void Release()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            released_ = true;
        }
        condition_.notify_all();
    }
    bool IsHolding() const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return holding_;
    }

    OpenedFile OpenFile(DirectoryHandle directory, std::string_view name, FileAccess access, LinkRule links) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (name == heldOpen) {
            Hold();
        }
        OpenedFile file = ForwardingPlatform::OpenFile(directory, name, access, links);
        if (file.IsOpen()) {
            const std::lock_guard<std::mutex> lock(mutex_);
            names_[file.handle] = std::string(name);
        }
        return file;
    }
    SetOutcome SetModifiedTime(FileHandle file, const FileTime& modified, const FileTimes& seen) override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (names_[file] == setAfterHold) {
            condition_.wait(lock, [this] { return holding_; });
        }
        lock.unlock();
        return ForwardingPlatform::SetModifiedTime(file, modified, seen);
    }
    void CloseFile(FileHandle file) override
    {
        std::string name;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            name = names_[file];
        }
        if (name == heldClose) {
            Hold();
        }
        ForwardingPlatform::CloseFile(file);
    }

private:
    void Hold()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        holding_ = true;
        condition_.notify_all();
        condition_.wait(lock, [this] { return released_; });
        holding_ = false;
    }

    mutable std::mutex mutex_;
    std::condition_variable condition_;
    std::map<FileHandle, std::string> names_;
    bool holding_ = false;
    bool released_ = false;
};

// Tells when the result is final.
class ReadyWatch final : public RunObserver {
public:
    std::atomic<bool> ready{false};
    void Advance(std::size_t, std::size_t, std::string_view) override {}
    bool ShouldStop() override { return false; }
    void ResultReady() override { ready = true; }
};

template <class Predicate> bool Eventually(Predicate condition)
{
    for (int i = 0; i < 5000 && !condition(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

TEST_F(PlanJobTest, TheResultIsFinalWhileACallOnAnotherFileIsStillOut)
{
    struct Case {
        const char* what;
        const char* setFails;
        const char* heldOpen;
        const char* heldClose;
        std::size_t done;
        bool failed;
    };
    // A set fails while a later file's open is out; every file is set while
    // an earlier one's close is out.
    for (const Case& test : {Case{"open ahead", "B", "C", "", 1, true}, Case{"close behind", "", "", "A", 3, false}}) {
        SCOPED_TRACE(test.what);
        EventLog events;
        FakePlatform fake{events};
        for (const char* name : {"A", "B", "C"}) {
            fake.files[std::string("/d/") + name].setFails = std::string(name) == test.setFails;
            fake.files[std::string("/d/") + name].time = {1'000 + name[0], 0};
        }
        GatedPlatform gated{fake};
        gated.heldOpen = test.heldOpen;
        gated.heldClose = test.heldClose;
        gated.setAfterHold = test.setFails;
        ReadyWatch watch;
        PlanJob job(std::make_shared<const Plan>(plan));
        std::thread worker([&] { job.Exec(gated, watch); });
        ASSERT_TRUE(Eventually([&] { return watch.ready.load(); }));
        EXPECT_TRUE(job.IsResultReady());
        const RunResult result = job.TakeResult();
        EXPECT_EQ(result.done, test.done);
        EXPECT_EQ(result.failure.has_value(), test.failed);
        EXPECT_EQ(result.undo.Size(), test.done);  // every set that returned can be taken back
        EXPECT_TRUE(Eventually([&] { return gated.IsHolding(); }));
        gated.Release();
        worker.join();
        EXPECT_TRUE(fake.AllClosed());
    }
}

TEST_F(PlanJobTest, ARunGivenUpOnKeepsEveryFileWhoseSetReturned)
{
    GatedPlatform gated{platform};
    gated.heldOpen = "C";  // the file in hand never comes back
    const FileTime c = Time("C");
    PlanJob job(std::make_shared<const Plan>(plan));
    ReadyWatch watch;
    std::thread worker([&] { job.Exec(gated, watch); });
    // The run is still calling: the fake is read under its lock.
    ASSERT_TRUE(Eventually([&] {
        return gated.IsHolding() && platform.ModifiedTimeOf("/d/B") == FileTime{kNewDate, 0};
    }));
    const RunResult taken = job.TakeResult();
    EXPECT_FALSE(job.IsResultReady());
    EXPECT_EQ(taken.done, 2u);
    ASSERT_EQ(taken.undo.Size(), 2u);
    EXPECT_EQ(taken.undo.files[1], "B");
    // The open comes back at last, long after the window has told the user
    // what the run did: C is closed untouched, and nobody is told twice.
    gated.Release();
    worker.join();
    EXPECT_EQ(Time("C"), c);
    EXPECT_TRUE(platform.AllClosed());
    EXPECT_EQ(job.TakeResult().done, 0u);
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

}  // namespace

/*
 * Runs sequences of plans, one plan per folder, against a fake platform and checks what was set,
 * in which order, and what an undo gives back. Card builds the files and the plans for them
 * together; the outcome of a first run goes through UndoPlans to become the plans of a second.
 * Platform and notifier share one event log, so the order of steps is read from there and the
 * resulting times from platform.files. The last test drives a PlanSequenceJob without the command,
 * because its observer has to take the results out of the job while it runs.
 */
#include "core/plans/PlanSequenceJob.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/InlineCommand.h"
#include "tests/support/LoggingNotifier.h"
#include "tests/support/UndoPlans.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// The nanoseconds are there for the undo: a restore that kept whole seconds alone would not
// compare equal to this.
constexpr FileTime kBefore{1'000'000'000, 123'456'789};
constexpr FileTime kCaptured{1'400'000'000, 0};

// A card: folders f01 … fNN below /card/, two files each (a.jpg, b.mp4)
// or as many as asked (IMG_0001.JPG …).
class PlanSequenceJobTest : public ::testing::Test {
protected:
    static std::string Folder(std::size_t index)
    {
        // Index 0 gives /card/f01/ and index 36 gives /card/f37/, so the index in a test is one
        // less than the number in the path.
        const std::string number = std::to_string(index + 1);
        return "/card/f" + std::string(number.size() < 2 ? 1 : 0, '0') + number + "/";
    }

    std::vector<Plan> Card(std::size_t folders) { return Card(std::vector<std::size_t>(folders, 2)); }

    static std::vector<std::string> NamesOf(std::size_t files)
    {
        if (files == 2) {
            return {"a.jpg", "b.mp4"};
        }
        std::vector<std::string> names;
        for (std::size_t i = 1; i <= files; ++i) {
            const std::string number = std::to_string(i);
            // The padding is unsigned arithmetic, so it holds for counts up to 9999: 7 gives
            // IMG_0007.JPG, 400 gives IMG_0400.JPG.
            names.push_back("IMG_" + std::string(4 - number.size(), '0') + number + ".JPG");
        }
        return names;
    }

    // Gives the platform's files and the plans' expected times the same value, so a run finds each
    // file as its plan expects it.
    std::vector<Plan> Card(const std::vector<std::size_t>& sizes)
    {
        std::vector<Plan> plans;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            Plan plan{FileSet(Folder(i)), Plan::Purpose::Change, RecordedTimes{}};
            auto& recorded = std::get<RecordedTimes>(plan.target);
            for (const std::string& name : NamesOf(sizes[i])) {
                platform.files[Folder(i) + name].time = kBefore;
                plan.files.Add(name, false);
                // One second more for each folder, so a file's time tells which plan set it: the
                // third folder gets 1'400'000'002. The entries of times and expected follow the
                // order of plan.files.
                recorded.times.push_back({kCaptured.seconds + static_cast<std::int64_t>(i), 0});
                recorded.expected.push_back(kBefore);
            }
            plans.push_back(std::move(plan));
        }
        return plans;
    }

    bool OpenedForWriting(const std::string& folder) const
    {
        for (const std::string& event : platform.Events({"open-rw "})) {
            // A match at the start only; the slash that ends the folder keeps a longer folder name
            // that begins alike from matching.
            if (event.rfind("open-rw " + folder, 0) == 0) {
                return true;
            }
        }
        return false;
    }

    // Members are built in this order: the log first, because platform and notifier take it, and
    // the command last, because it takes both of them.
    EventLog log;
    FakePlatform platform{log};
    LoggingNotifier notifier{log};
    InlineCommand command{platform, platform, notifier};
};

TEST_F(PlanSequenceJobTest, ATreeChangesFolderByFolderAndOneUndoGivesItAllBack)
{
    const ChangeCommand::Outcome changed = command.Run(Card(3), "/card/");
    EXPECT_EQ(changed.summary, ChangeCommand::Summary::Completed);
    EXPECT_EQ(changed.done, 6u);
    EXPECT_EQ(changed.folders, 3u);
    ASSERT_EQ(changed.results.size(), 3u);
    EXPECT_EQ(platform.Events({"set "}),
              (EventLog{"set /card/f01/a.jpg", "set /card/f01/b.mp4", "set /card/f02/a.jpg", "set /card/f02/b.mp4",
                        "set /card/f03/a.jpg", "set /card/f03/b.mp4"}));
    EXPECT_EQ(platform.files["/card/f03/b.mp4"].time, (FileTime{kCaptured.seconds + 2, 0}));

    const ChangeCommand::Outcome restored = command.Run(UndoPlans(changed), "/card/");
    EXPECT_EQ(restored.summary, ChangeCommand::Summary::Restored);
    EXPECT_EQ(restored.done, 6u);
    for (const auto& [path, file] : platform.files) {
        EXPECT_EQ(file.time, kBefore) << path;  // to the nanosecond
    }
    EXPECT_TRUE(platform.AllClosed());
}

TEST_F(PlanSequenceJobTest, AFailureStopsInItsFolderWithNoLaterFolderOpened)
{
    std::vector<Plan> card = Card(40);
    platform.files[Folder(36) + "b.mp4"].writable = false;  // the 37th folder's second file
    const ChangeCommand::Outcome outcome = command.Run(std::move(card), "/card/");
    EXPECT_EQ(outcome.summary, ChangeCommand::Summary::Failed);
    // 36 folders of two files and the first file of the 37th: 36 * 2 + 1 = 73.
    EXPECT_EQ(outcome.done, 73u);
    EXPECT_EQ(outcome.total, 80u);
    EXPECT_EQ(outcome.nameInHand, "f37/b.mp4");
    // A failure takes nothing back by itself: the file set just before it keeps its new time until
    // the undo below.
    EXPECT_EQ(platform.files[Folder(36) + "a.jpg"].time, (FileTime{kCaptured.seconds + 36, 0}));
    for (std::size_t i = 37; i < 40; ++i) {
        EXPECT_FALSE(OpenedForWriting(Folder(i))) << Folder(i);
        EXPECT_EQ(platform.files[Folder(i) + "a.jpg"].time, kBefore);
    }
    EXPECT_EQ(log.back(), "error ﾌｧｲﾙ/card/f37/b.mp4がｵｰﾌﾟﾝできません。");

    // Ctrl+Z gives back all 73, in 37 folders.
    const ChangeCommand::Outcome restored = command.Run(UndoPlans(outcome), "/card/");
    EXPECT_EQ(restored.done, 73u);
    EXPECT_EQ(restored.folders, 37u);
    for (const auto& [path, file] : platform.files) {
        EXPECT_EQ(file.time, kBefore) << path;
    }
}

TEST_F(PlanSequenceJobTest, ASmallFolderKeepsNoFileOpenAllThroughABigOneAfterIt)
{
    // Its last closes are left to the helpers while the next folder sets;
    // once that folder has files enough, they are not held back for more.
    std::vector<Plan> card = Card({30, 400});
    bool reached = false;
    std::size_t heldAtFirstSet = 0;
    // Holds up the second folder's first set until the first folder has no file open. The wait
    // ends after five seconds, so a file kept open shows up as a count and not as a test that
    // hangs.
    platform.beforeSet = [&](const std::string& path) {
        if (path != Folder(1) + "IMG_0001.JPG") {
            return;
        }
        reached = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (platform.OpenBelow(Folder(0)) > 0 && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        heldAtFirstSet = platform.OpenBelow(Folder(0));
    };
    const ChangeCommand::Outcome outcome = command.Run(std::move(card), "/card/");
    EXPECT_EQ(outcome.summary, ChangeCommand::Summary::Completed);
    EXPECT_EQ(outcome.done, 430u);
    // heldAtFirstSet starts at 0, so the check after this one means something only if the hook did
    // meet that file.
    EXPECT_TRUE(reached);
    EXPECT_EQ(heldAtFirstSet, 0u);
    EXPECT_TRUE(platform.AllClosed());
}

TEST_F(PlanSequenceJobTest, ATimeTheVolumeCannotHoldIsRefusedBeforeAnyFolderChanges)
{
    std::vector<Plan> card = Card(3);
    // Only the last folder asks for a time past the volume's end.
    std::get<RecordedTimes>(card[2].target).times[1] = {2'200'000'000, 0};
    // The limits stand on the first folder while the time past them, 2'200'000'000 against
    // 2'147'483'647, is in the third: the refusal must come before the first folder is set.
    platform.limits["/card/f01/"] = TimeLimits{{0, 0}, {2'147'483'647, 0}};
    const ChangeCommand::Outcome outcome = command.Run(std::move(card), "/card/");
    EXPECT_EQ(outcome.summary, ChangeCommand::Summary::BeyondVolume);
    EXPECT_TRUE(platform.Events({"set "}).empty());
    EXPECT_TRUE(platform.AllClosed());
}

// Stands for a window that gives up on the run while a file is in hand.
class GiveUpAt final : public RunObserver {
public:
    GiveUpAt(PlanSequenceJob& job, std::size_t at) : job_(job), at_(at) {}
    void Advance(std::size_t done, std::size_t, std::string_view) override
    {
        // Takes the results once: a later call with the same count finds them filled and leaves
        // them alone.
        if (done == at_ && results.empty()) {
            results = job_.TakeResults();
        }
    }
    // Asks for no stop, so what the restore leaves undone follows from its results having been
    // taken.
    bool ShouldStop() override { return false; }
    std::vector<RunResult> results;

private:
    PlanSequenceJob& job_;
    std::size_t at_;
};

TEST_F(PlanSequenceJobTest, ARestoreGivenUpOnKeepsEveryFileNotGivenBackYet)
{
    const ChangeCommand::Outcome changed = command.Run(Card(4), "/card/");
    PlanSequenceJob restore(UndoPlans(changed), "/card/");
    GiveUpAt window(restore, 3);  // the second folder's second file in hand
    restore.Exec(platform, window);
    // Eight files were changed and three given back when the window gave up, so 8 - 3 = 5 must
    // still be there to undo.
    std::size_t kept = 0;
    for (const RunResult& result : window.results) {
        kept += result.undo.Size();
    }
    EXPECT_EQ(kept, 5u);  // the file in hand and the two folders after it
    // The file in hand was not set after the results were taken: it still has the time of the
    // change, as has the last folder.
    EXPECT_EQ(platform.files[Folder(1) + "b.mp4"].time, (FileTime{kCaptured.seconds + 1, 0}));
    EXPECT_EQ(platform.files[Folder(3) + "a.jpg"].time, (FileTime{kCaptured.seconds + 3, 0}));
    EXPECT_TRUE(platform.AllClosed());
}

}  // namespace

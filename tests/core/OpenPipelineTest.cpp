// The pipelined run under concurrency: files opened ahead on helper threads,
// sets strictly in order on the run's thread, whatever the latency.
#include "core/plans/OpenPipeline.h"
#include "core/plans/PipelineDepth.h"
#include "core/plans/ScopedFile.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/ForwardingPlatform.h"
#include "tests/support/RunPlan.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr PackedFileDate kNewDate = 0x58A6645C;  // 2024-05-06 12:34:56

// The fake behind a delay on each open and close, like a share whose calls
// wait on a server; counts the most files open, and opens under way, at once.
class LatePlatform final : public ForwardingPlatform {
public:
    LatePlatform(FakePlatform& inner, std::chrono::microseconds delay)
        : ForwardingPlatform(inner, Batches::OneByOne), delay_(delay)
    {
    }

    std::atomic<int> open{0};
    std::atomic<int> mostOpen{0};
    std::atomic<int> opening{0};
    std::atomic<int> mostOpening{0};

    OpenedFile OpenFile(DirectoryHandle directory, std::string_view name, FileAccess access, LinkRule links) override
    {
        Raise(mostOpening, ++opening);
        std::this_thread::sleep_for(delay_);
        OpenedFile file = ForwardingPlatform::OpenFile(directory, name, access, links);
        --opening;
        if (file.IsOpen()) {
            Raise(mostOpen, ++open);
        }
        return file;
    }
    void CloseFile(FileHandle file) override
    {
        std::this_thread::sleep_for(delay_);
        --open;
        ForwardingPlatform::CloseFile(file);
    }

private:
    static void Raise(std::atomic<int>& most, int now)
    {
        int seen = most;
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
    }

    std::chrono::microseconds delay_;
};

class StopAt final : public RunObserver {
public:
    explicit StopAt(std::size_t file) : stopAt_(file) {}
    void Advance(std::size_t done, std::size_t, std::string_view) override { started_ = done + 1; }
    bool ShouldStop() override { return started_ >= stopAt_; }

private:
    std::size_t stopAt_;
    std::size_t started_ = 0;
};

std::string Numbered(std::size_t i)
{
    char name[16];
    std::snprintf(name, sizeof name, "f%04zu", i);
    return name;
}

class OpenPipelineTest : public ::testing::TestWithParam<int> {
protected:
    OpenPipelineTest()
    {
        FileSet files("/d/");
        for (std::size_t i = 0; i < kFiles; ++i) {
            files.Add(Numbered(i), false);
            fake.files["/d/" + Numbered(i)].time = {1'000'000 + static_cast<std::int64_t>(i), 7};
        }
        plan = Plan::SetAll(std::move(files), FileTime{kNewDate, 0}, 0);
    }

    std::vector<std::string> ExpectedSets(std::size_t count) const
    {
        std::vector<std::string> sets;
        for (std::size_t i = 0; i < count; ++i) {
            sets.push_back("set /d/" + Numbered(i));
        }
        return sets;
    }

    static constexpr std::size_t kFiles = 300;
    EventLog log;
    FakePlatform fake{log};
    LatePlatform platform{fake, std::chrono::microseconds(GetParam())};
    Plan plan;
};

// No delay (a local disk) and a delay of a few milliseconds (a share).
INSTANTIATE_TEST_SUITE_P(Latency, OpenPipelineTest, ::testing::Values(0, 2000));

TEST_P(OpenPipelineTest, SetsGoInListOrderAndEveryFileIsClosed)
{
    StopAt never(SIZE_MAX);
    const RunResult change = RunPlan(plan, platform, never);
    EXPECT_EQ(change.done, kFiles);
    EXPECT_EQ(fake.Events({"set"}), ExpectedSets(kFiles));
    EXPECT_TRUE(fake.AllClosed());
    EXPECT_EQ(platform.open, 0);

    log.clear();
    const RunResult restore = RunPlan(Plan::Restore(change.undo), platform, never);
    EXPECT_EQ(restore.newTimes.Size(), kFiles);
    EXPECT_EQ(fake.Events({"set"}), ExpectedSets(kFiles));
    EXPECT_EQ(fake.files["/d/" + Numbered(123)].time, (FileTime{1'000'123, 7}));
    EXPECT_TRUE(fake.AllClosed());
}

TEST_P(OpenPipelineTest, AFailureEndsTheRunAndNothingAfterItIsSet)
{
    fake.files["/d/" + Numbered(150)].writable = false;
    StopAt never(SIZE_MAX);
    const RunResult change = RunPlan(plan, platform, never);
    ASSERT_TRUE(change.failure);
    EXPECT_EQ(change.failure->message, "ﾌｧｲﾙ/d/f0150がｵｰﾌﾟﾝできません。");
    EXPECT_EQ(change.done, 150u);
    EXPECT_EQ(fake.Events({"set"}), ExpectedSets(150));
    EXPECT_EQ(fake.files["/d/" + Numbered(151)].time, (FileTime{1'000'151, 7}));
    EXPECT_TRUE(fake.AllClosed());
    EXPECT_EQ(platform.open, 0);  // opened ahead, closed untouched
}

TEST_P(OpenPipelineTest, AStopEndsAfterTheFileInHand)
{
    StopAt stop(40);
    const RunResult change = RunPlan(plan, platform, stop);
    EXPECT_TRUE(change.stopped);
    EXPECT_EQ(change.done, 40u);
    EXPECT_EQ(fake.Events({"set"}), ExpectedSets(40));
    EXPECT_TRUE(fake.AllClosed());
}

TEST_P(OpenPipelineTest, TheLeadFollowsTheLatency)
{
    // Deep where every call waits, short where none does; never more files
    // open than the lead allows, twice over (the batch the run holds and the
    // closes it has not handed over yet).
    const DirectorySession directory(platform, "/d/");
    OpenPipeline files(platform, directory, plan.files.Names(), {}, FileAccess::ReadWrite);
    for (std::size_t i = 0; i < kFiles; ++i) {
        const OpenedFile file = files.Take(i);
        ASSERT_TRUE(file.IsOpen());
        std::this_thread::sleep_for(std::chrono::microseconds(GetParam() / 20));
        files.Close(file.handle);
    }
    files.Finish();
    EXPECT_EQ(platform.open, 0);
    // The deepest lead the rule gives such a volume, with every helper it allows.
    const double openNs = GetParam() > 0 ? GetParam() * 1000.0 : 3'000;
    const ObservedCosts costs{openNs, openNs, openNs, openNs / 20};
    const std::size_t deepest = DepthFor(costs, kMostThreadsOnSlowVolume, std::thread::hardware_concurrency()).lead;
    EXPECT_LE(platform.mostOpen, static_cast<int>(2 * deepest));
    // Without a delay, how many files are open at once depends on how fast
    // this machine opens (a sanitizer build is slower than a share): the
    // benchmark shows it.
    if (GetParam() > 0) {
        EXPECT_GE(platform.mostOpening, 8) << "a share needs many opens at once";
        EXPECT_GE(platform.mostOpen, 10);
    }
}

}  // namespace

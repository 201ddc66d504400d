// The pipelined run under concurrency: files opened ahead on helper threads,
// sets strictly in order on the run's thread, whatever the latency.
#include "core/plans/OpenPipeline.h"
#include "core/plans/ScopedFile.h"
#include "tests/support/FakePlatform.h"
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
// wait on a server; counts the most files open at once.
class LatePlatform final : public Platform {
public:
    LatePlatform(FakePlatform& inner, std::chrono::microseconds delay) : inner_(inner), delay_(delay) {}

    std::atomic<int> open{0};
    std::atomic<int> mostOpen{0};

    DirectoryHandle OpenDirectory(const std::string& path) override { return inner_.OpenDirectory(path); }
    void CloseDirectory(DirectoryHandle directory) override { inner_.CloseDirectory(directory); }
    OpenedFile OpenFile(DirectoryHandle directory, std::string_view name, FileAccess access, LinkRule links) override
    {
        std::this_thread::sleep_for(delay_);
        OpenedFile file = inner_.OpenFile(directory, name, access, links);
        if (file.IsOpen()) {
            const int now = ++open;
            int most = mostOpen;
            while (now > most && !mostOpen.compare_exchange_weak(most, now)) {
            }
        }
        return file;
    }
    SetOutcome SetModifiedTime(FileHandle file, const FileTime& modified, const FileTimes& seen) override
    {
        return inner_.SetModifiedTime(file, modified, seen);
    }
    void CloseFile(FileHandle file) override
    {
        std::this_thread::sleep_for(delay_);
        --open;
        inner_.CloseFile(file);
    }
    std::optional<FileTime> LocalDateToTime(PackedFileDate date) override { return inner_.LocalDateToTime(date); }
    std::optional<PackedFileDate> TimeToLocalDate(const FileTime& time) override
    {
        return inner_.TimeToLocalDate(time);
    }

private:
    FakePlatform& inner_;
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
    // The deepest lead: 96 files on a local disk, 64 where calls wait.
    EXPECT_LE(platform.mostOpen, 2 * (GetParam() > 0 ? 64 : 96));
    // Without a delay, how many helpers run depends on how fast this machine
    // opens (a sanitizer build is slower than a share): the benchmark shows it.
    if (GetParam() > 0) {
        EXPECT_GE(files.HelperCount(), 8u) << "a share needs many opens at once";
        EXPECT_GE(files.DeepestLead(), 10u);
    }
}

}  // namespace

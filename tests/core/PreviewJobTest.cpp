// What a preview reads and the plan it gives: each way of finding a new time,
// files that give none left out, and the plan setting exactly what was shown.
#include "core/plans/PreviewJob.h"
#include "core/plans/PipelineDepth.h"
#include "core/plans/PreviewRowSink.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/ForwardingPlatform.h"
#include "tests/support/RunPlan.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::int64_t kOwnTime = 1'700'000'000;  // 2023-11-14 22:13:20 UTC, the fake's local time

// Builds a recorded time with no fraction set; offset is in minutes and is passed here only with
// RecordedZone::Offset. Tests that need a fraction or a date without a time of day set those
// fields afterwards.
RecordedTime Taken(int year, int month, int day, int hour, int minute, int second, RecordedZone zone, int offset = 0)
{
    RecordedTime time;
    time.civil = {year, month, day, hour, minute, second};
    time.zone = zone;
    time.offsetMinutes = offset;
    return time;
}

// Keeps the rows as the job tells of them, and where it did.
class KeptRows final : public PreviewRowSink {
public:
    // The span is a view of rows the job holds, so they are copied here. One thread id is kept for
    // each call, not for each row.
    void RowsRead(std::span<const PreviewRow> read) override
    {
        rows.insert(rows.end(), read.begin(), read.end());
        threads.push_back(std::this_thread::get_id());
    }

    std::vector<PreviewRow> rows;
    std::vector<std::thread::id> threads;
};

// The fake platform with every open for reading taking as long as on a share.
class SlowOpens final : public ForwardingPlatform {
public:
    SlowOpens(FakePlatform& inner, std::chrono::milliseconds delay)
        : ForwardingPlatform(inner, Batches::OneByOne), delay_(delay)
    {
    }

    OpenedFile OpenFile(DirectoryHandle directory, std::string_view name, FileAccess access, LinkRule links) override
    {
        // Sleeps on the thread that opens, so opens made by several readers wait side by side.
        // That is what makes more readers pay off on this volume.
        std::this_thread::sleep_for(delay_);
        return ForwardingPlatform::OpenFile(directory, name, access, links);
    }

private:
    std::chrono::milliseconds delay_;
};

// Holds the platform and the last job run by Preview, so that a test can ask that job for its plan
// after looking at the rows.
class PreviewJobTest : public ::testing::Test {
protected:
    // Also creates each file on the platform at 22:13:20.25 local time. A test that wants another
    // time, or a file that is gone, has to arrange that after this call, or it is overwritten. The
    // quarter of a second shows whether a new time kept the file's own fraction or dropped it.
    Selection Select(const std::vector<std::string>& names)
    {
        Selection selection{FileSet("/p/")};
        for (const std::string& name : names) {
            selection.files.Add(name, false);
            platform.files["/p/" + name].time = {kOwnTime, 250'000'000};
        }
        return selection;
    }

    // Runs a whole preview on the calling thread and returns its rows; shift is in nanoseconds and
    // matters to PreviewWay::Shift. The job replaces the one before it and stays in the member for
    // ToPlan.
    std::vector<PreviewRow> Preview(Selection selection, PreviewWay way, std::int64_t shift = 0)
    {
        job = std::make_unique<PreviewJob>(std::move(selection), way, shift);
        UnstoppedRun observer;
        KeptRows kept;
        job->Exec(platform, observer, kept);
        EXPECT_TRUE(job->IsComplete());
        return kept.rows;
    }

    // The log is declared before the platform because the platform is built with it.
    EventLog log;
    FakePlatform platform{log};
    std::unique_ptr<PreviewJob> job;
};

// Every row once, in list order, told on the thread that runs the job: the
// window's side builds what it shows there, never on its own thread.
TEST_F(PreviewJobTest, RowsAreToldInListOrderOnTheJobsThread)
{
    std::vector<std::string> names;
    for (int i = 0; i < 2000; ++i) {
        char name[40];
        // i / 60 and i % 60 serve as minute and second, so the names run from 12:00:00 to 12:33:19
        // for 2000 files. Each is a real time of day, which is why each row can be expected to
        // have a target.
        std::snprintf(name, sizeof name, "IMG_20240203_12%02d%02d_%04d.jpg", i / 60, i % 60, i);
        names.emplace_back(name);
    }
    Selection selection = Select(names);
    PreviewJob preview(std::move(selection), PreviewWay::NameTime);
    UnstoppedRun observer;
    KeptRows kept;
    // The join comes before the first look at kept, so rows and threads need no lock of their own.
    std::thread([&] { preview.Exec(platform, observer, kept); }).join();
    // An assertion that ends the test, because the loop below indexes kept.rows by the positions
    // in names.
    ASSERT_EQ(kept.rows.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_EQ(kept.rows[i].name, names[i]);
        ASSERT_TRUE(kept.rows[i].target.has_value()) << names[i];
    }
    for (const std::thread::id thread : kept.threads) {
        EXPECT_NE(thread, std::this_thread::get_id());
    }
    EXPECT_EQ(preview.ToPlan().Size(), names.size());
}

// The preview reads ahead by the rule the change opens by (ThreadsOnVolume):
// a few threads on a local disk, many where every open waits on a server,
// and never more than the rule allows.
TEST_F(PreviewJobTest, ReadsAsManyFilesAtOnceAsTheVolumeAsks)
{
    // hardware_concurrency may return 0 where the number is not known; the least taken here is 1.
    const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t most = std::max(kMostThreadsOnSlowVolume, processors);
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i) {
        names.push_back("f" + std::to_string(i));
    }
    struct {
        const char* what;
        std::chrono::milliseconds delay;
        bool many;
    } cases[] = {{"local disk", std::chrono::milliseconds(0), false},
                 {"5 ms share", std::chrono::milliseconds(5), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SlowOpens volume(platform, c.delay);
        // The selection is moved into the job, so each case makes its own from the same names. The
        // names hold no date: the number of readers is what counts here, not the targets.
        PreviewJob preview(Select(names), PreviewWay::NameTime);
        UnstoppedRun observer;
        KeptRows kept;
        // The case without delay reads the fake platform itself, so neither the wrapper nor a
        // sleep of zero has a part in how fast its opens are.
        if (c.delay.count() == 0) {
            preview.Exec(platform, observer, kept);
        } else {
            preview.Exec(volume, observer, kept);
        }
        EXPECT_EQ(kept.rows.size(), names.size());
        if (c.many) {
            // More readers than processors are expected, but never more than the rule can give.
            // Were the most 16, a machine with 4 processors would have to show more than 4
            // readers, and one with 64 more than 15, that is at least 16.
            EXPECT_GT(preview.ReaderCount(), std::min(processors, kMostThreadsOnSlowVolume - 1));
            EXPECT_LE(preview.ReaderCount(), most);
        } else {
            EXPECT_LE(preview.ReaderCount(), processors);
        }
    }
}

// Esc reaches the reads under way: readers that would read on for ever
// give up, and the job ends (without that, this test never does).
TEST_F(PreviewJobTest, AStopReachesTheReadsUnderWay)
{
    // Counted up by the threads that read and looked at by the observer, hence atomic.
    std::atomic<int> reading{0};
    class StopOnceReading final : public RunObserver {
    public:
        // A class inside a function cannot use that function's local variables, so the counter is
        // handed in by reference.
        explicit StopOnceReading(const std::atomic<int>& reading) : reading_(reading) {}
        void Advance(std::size_t, std::size_t, std::string_view) override {}
        // Asks for the stop only once a read has begun, so the stop meets a reader that is already
        // in its loop and not a job that has yet to start.
        bool ShouldStop() override { return reading_ > 0; }

    private:
        const std::atomic<int>& reading_;
    };
    // Stands in for a read that does not end by itself: it returns only when the job raises the
    // flag it passed in. Exec coming back at all is therefore the main check, and the count below
    // shows that a read had begun.
    platform.whileReading = [&reading](const std::atomic<bool>& stop) {
        ++reading;
        while (!stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    // CaptureTime, because this way looks into the files' contents, where the hook sits.
    job = std::make_unique<PreviewJob>(Select({"a.jpg", "b.jpg", "c.jpg"}), PreviewWay::CaptureTime);
    StopOnceReading observer(reading);
    KeptRows kept;
    job->Exec(platform, observer, kept);
    EXPECT_GT(reading.load(), 0);
}

TEST_F(PreviewJobTest, CaptureTimeFirstThenTheNameThenNothing)
{
    // Three of these have an entry in platform.media below; the other three have none, so their
    // rows depend on the name. Rows come back in this order, and the checks use the index.
    Selection selection = Select(
        {"a.jpg", "PXL_20240203_123456789.jpg", "IMG-20240203-WA0001.jpg", "DSC_0001.JPG", "broken.jpg", "v.mp4"});
    RecordedTime subSecond = Taken(2024, 5, 6, 12, 34, 56, RecordedZone::Offset, 9 * 60);
    subSecond.nanoseconds = 120'000'000;
    platform.media["/p/a.jpg"] = {subSecond, MediaDateProblem::None};
    platform.media["/p/broken.jpg"] = {std::nullopt, MediaDateProblem::Unreadable};
    platform.media["/p/v.mp4"] = {Taken(2024, 7, 1, 8, 0, 0, RecordedZone::Utc), MediaDateProblem::None};
    const std::vector<PreviewRow> rows = Preview(std::move(selection), PreviewWay::CaptureTime);
    ASSERT_EQ(rows.size(), 6u);
    // 12:34:56.12 at +09:00 is 03:34:56.12 UTC.
    EXPECT_EQ(rows[0].target, (FileTime{1'714'966'496, 120'000'000}));
    EXPECT_EQ(rows[0].source, PreviewSource::Capture);
    // Pixel names are UTC, to the millisecond.
    EXPECT_EQ(rows[1].target, (FileTime{1'706'963'696, 789'000'000}));
    EXPECT_EQ(rows[1].source, PreviewSource::FileName);
    // A date alone keeps the file's own time of day (22:13:20.25).
    EXPECT_EQ(rows[2].target, (FileTime{1'706'998'400, 250'000'000}));
    // A counter is no date; a header that lies is no reason to guess.
    EXPECT_FALSE(rows[3].target);
    EXPECT_EQ(rows[3].source, PreviewSource::None);
    EXPECT_FALSE(rows[4].target);
    EXPECT_EQ(rows[4].reason, "読み込めません");
    // A recorded time with a time of day takes nothing from the file's own, so the fraction is 0
    // and not 250 ms.
    EXPECT_EQ(rows[5].target, (FileTime{1'719'820'800, 0}));
    // The time the file has now is told next to the new one; the preview itself has set nothing.
    EXPECT_EQ(rows[0].current, (FileTime{kOwnTime, 250'000'000}));
}

TEST_F(PreviewJobTest, ACaptureDateAloneKeepsTheFilesTimeOfDayAndStandsBeforeTheName)
{
    Selection selection = Select({"IMG_20240203_123456.jpg"});
    RecordedTime dateAlone = Taken(2020, 5, 6, 0, 0, 0, RecordedZone::Local);
    // Turns the 0:00:00 given above into no time at all; left true, it would mean midnight.
    dateAlone.hasTimeOfDay = false;
    platform.media["/p/IMG_20240203_123456.jpg"] = {dateAlone, MediaDateProblem::None};
    const std::vector<PreviewRow> rows = Preview(std::move(selection), PreviewWay::CaptureTime);
    ASSERT_EQ(rows.size(), 1u);
    // 2020-05-06 at the file's own 22:13:20.25.
    EXPECT_EQ(rows[0].target, (FileTime{1'588'803'200, 250'000'000}));
    EXPECT_EQ(rows[0].source, PreviewSource::Capture);
    EXPECT_EQ(rows[0].reason, "");
}

// The name speaks only for a file without a date of its own: one that is no
// photo or video, or one that records none; never for one that lies or
// cannot be read.
TEST_F(PreviewJobTest, TheNameSpeaksOnlyWhereTheContentHasNoDate)
{
    const struct {
        MediaDateProblem problem;
        // Null marks the cases where the name is used and a target is expected; a text is the
        // reason the row must show in its place.
        const char* reason;  // with no new time
    } cases[] = {
        {MediaDateProblem::NotMedia, nullptr},
        {MediaDateProblem::NoDate, nullptr},
        {MediaDateProblem::Unreadable, "読み込めません"},
        {MediaDateProblem::BadDate, "撮影日時が正しくありません"},
    };
    for (const auto& c : cases) {
        // Each case uses the same path, so what the case before it recorded is dropped first.
        platform.media.clear();
        Selection selection = Select({"IMG_20240203_123456.jpg"});
        platform.media["/p/IMG_20240203_123456.jpg"] = {std::nullopt, c.problem};
        const std::vector<PreviewRow> rows = Preview(std::move(selection), PreviewWay::CaptureTime);
        ASSERT_EQ(rows.size(), 1u);
        if (c.reason == nullptr) {
            // The name gives a full time, 12:34:56, so the fraction is 0: the file's own 250 ms
            // are kept only with a date alone.
            EXPECT_EQ(rows[0].target, (FileTime{1'706'963'696, 0})) << MediaDateProblemText(c.problem);
            EXPECT_EQ(rows[0].source, PreviewSource::FileName);
            EXPECT_EQ(rows[0].reason, "");
        } else {
            EXPECT_FALSE(rows[0].target) << MediaDateProblemText(c.problem);
            EXPECT_EQ(rows[0].source, PreviewSource::None);
            EXPECT_EQ(rows[0].reason, c.reason);
        }
    }
}

// a.jpg has a good capture time recorded and a name without a date. With NameTime it gets no
// target, which shows that this way does not fall back on the content.
TEST_F(PreviewJobTest, TheNameOnlyNeverTheHeader)
{
    Selection selection = Select({"a.jpg", "IMG_20240203_123456.jpg"});
    platform.media["/p/a.jpg"] = {Taken(2024, 5, 6, 12, 34, 56, RecordedZone::Utc), MediaDateProblem::None};
    const std::vector<PreviewRow> rows = Preview(std::move(selection), PreviewWay::NameTime);
    EXPECT_FALSE(rows[0].target);
    EXPECT_EQ(rows[1].target, (FileTime{1'706'963'696, 0}));
}

TEST_F(PreviewJobTest, TheChangeSetsWhatWasShownAndLeavesAFileThatMovedSince)
{
    Selection selection = Select({"a", "b", "c", "nodate"});
    // Nine hours back is -32'400'000'000'000 ns, past what 32 bits hold, so the product is made in
    // long long from its first factor. A shift needs no date in name or content, so the file
    // nodate gets a target as well.
    const std::vector<PreviewRow> rows = Preview(std::move(selection), PreviewWay::Shift, -9LL * 3600 * 1'000'000'000);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].target, (FileTime{kOwnTime - 9 * 3600, 250'000'000}));
    EXPECT_EQ(rows[1].source, PreviewSource::Shift);
    // Taken before the file b is touched below, so the plan still expects the time the preview
    // showed.
    Plan plan = job->ToPlan();
    ASSERT_EQ(plan.Size(), 4u);
    platform.files["/p/b"].time = {5, 5};  // another program, after the preview
    const RunResult result = RunPlan(std::move(plan), platform);
    EXPECT_EQ(platform.files["/p/a"].time, (FileTime{kOwnTime - 9 * 3600, 250'000'000}));
    EXPECT_EQ(platform.files["/p/b"].time, (FileTime{5, 5}));
    // The file left alone is reported by its full path, not by the name the row carried.
    EXPECT_EQ(result.changedSince, std::vector<std::string>{"/p/b"});
    // Taken back to the nanosecond.
    RunPlan(Plan::Restore(result.undo), platform);
    EXPECT_EQ(platform.files["/p/a"].time, (FileTime{kOwnTime, 250'000'000}));
}

// A shift moves each file's own time on the instant, the fraction kept and
// carried across a second, as the preview read it.
TEST_F(PreviewJobTest, AShiftMovesEachFilesOwnTime)
{
    // Three fractions for the two shifts: taking 0.6 s from 5 ns has to borrow a second, while
    // 700'000'000 and 999'999'999 ns have enough and keep their second.
    const FileTime a{kOwnTime, 5};
    const FileTime b{kOwnTime + 4'000, 700'000'000};
    const FileTime c{kOwnTime + 8'000, 999'999'999};
    const struct {
        const char* what;
        std::int64_t shiftNs;
        std::vector<FileTime> after;  // a, b, c
    } cases[] = {
        {"forward a day and two hours",
         93'600'000'000'000,
         {{a.seconds + 93'600, a.nanoseconds},
          {b.seconds + 93'600, b.nanoseconds},
          {c.seconds + 93'600, c.nanoseconds}}},
        {"back across a second",
         -600'000'000,
         {{a.seconds - 1, a.nanoseconds + 400'000'000}, {b.seconds, 100'000'000}, {c.seconds, 399'999'999}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        Selection selection = Select({"a", "b", "c"});
        // Set after Select, which gave all three the same time, and set anew for each case because
        // the run of the case before has moved them.
        platform.files["/p/a"].time = a;
        platform.files["/p/b"].time = b;
        platform.files["/p/c"].time = c;
        Preview(std::move(selection), PreviewWay::Shift, test.shiftNs);
        // The checks read the files after a real run of the plan, so they cover both what the
        // preview worked out and what the plan set.
        const RunResult result = RunPlan(job->ToPlan(), platform);
        EXPECT_FALSE(result.failure);
        EXPECT_EQ((std::vector<FileTime>{platform.files["/p/a"].time, platform.files["/p/b"].time,
                                         platform.files["/p/c"].time}),
                  test.after);
        // Each file set has its old time kept for an undo.
        EXPECT_EQ(result.undo.Size(), 3u);
        EXPECT_TRUE(platform.AllClosed());
    }
}

TEST_F(PreviewJobTest, FilesWithoutANewTimeAreNotInThePlan)
{
    Selection selection = Select({"x.txt", "IMG_20240203_123456.jpg", "missing"});
    // The file goes after it was selected, so the job meets a name in its list that it cannot
    // open. That gives a row with a reason and does not end the preview.
    platform.files.erase("/p/missing");
    const std::vector<PreviewRow> rows = Preview(std::move(selection), PreviewWay::NameTime);
    EXPECT_EQ(rows[2].reason, "開けません");
    const Plan plan = job->ToPlan();
    // x.txt has no date in its name and missing could not be read; both had rows, but only the
    // file with a target reaches the plan.
    EXPECT_EQ(plan.files.Names(), NameList{"IMG_20240203_123456.jpg"});
}

// A new time outside the years the date dialog takes (local time: UTC in the
// fake) is shown as out of range and left out of the plan, however it came.
struct RangeCase {
    const char* what;
    PreviewWay way;
    std::string name;
    // Empty for a file with no capture time; the test then records no media entry for it.
    std::optional<RecordedTime> taken;  // the capture time the file records
    // In nanoseconds; the cases for capture time and name leave it 0.
    std::int64_t shiftNs = 0;
    std::optional<FileTime> target;  // nothing: out of range
    // Stays empty where a target is expected. Where there is none, the text says which source gave
    // the time out of range: shift, capture time or file name.
    const char* reason = "";
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RangeCase. Without it a failing case would be printed as the bytes of the struct.
void PrintTo(const RangeCase& c, std::ostream* out)
{
    *out << c.what;
}

// The first instant accepted. The range is closed here and open at kFirst2100: a time equal to
// kFirst2100 is already outside.
constexpr std::int64_t kFirst1980 = 315'532'800;    // 1980-01-01 00:00:00 UTC
constexpr std::int64_t kFirst2100 = 4'102'444'800;  // 2100-01-01 00:00:00 UTC
constexpr std::int64_t kBillion = 1'000'000'000;
// The lowest shift is written as -kMostNs - 1 in the cases below, as the lowest value has no
// positive counterpart to negate.
constexpr std::int64_t kMostNs = std::numeric_limits<std::int64_t>::max();

// Joins the fixture above with a parameter, so Select, Preview and the platform serve the range
// cases too.
class PreviewRange : public PreviewJobTest, public testing::WithParamInterface<RangeCase> {};

TEST_P(PreviewRange, OnlyTimesTheDateDialogTakesAreSet)
{
    const RangeCase& c = GetParam();
    Selection selection = Select({c.name});
    // Comes after Select has made the file, and only for cases with a recorded time; otherwise the
    // name or the shift is all there is to go by.
    if (c.taken) {
        platform.media["/p/" + c.name] = {c.taken, MediaDateProblem::None};
    }
    const std::vector<PreviewRow> rows = Preview(std::move(selection), c.way, c.shiftNs);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].target, c.target);
    EXPECT_EQ(rows[0].reason, c.reason);
    if (!c.target) {
        EXPECT_EQ(rows[0].source, PreviewSource::None);
    }
    // What the row shows and what the plan holds must agree: a target puts the one file in the
    // plan, none leaves the plan empty.
    EXPECT_EQ(job->ToPlan().Size(), c.target ? 1u : 0u);
}

// Each file starts at kOwnTime and 250'000'000 ns, so a shift to an exact second takes off those
// 250 ms too. One nanosecond decides at both ends: 1980 less 1 ns is refused, 2100 less 1 ns is
// accepted. At the far end, 9'223'372'036 s is about 9.22e18 ns and the file's own time about
// 1.70e18; their sum does not fit in 64 bits, so it must be found out of range without being
// wrapped.
INSTANTIATE_TEST_SUITE_P(
    Shift, PreviewRange,
    testing::Values(RangeCase{"back_to_1980",
                              PreviewWay::Shift,
                              "a",
                              {},
                              (kFirst1980 - kOwnTime) * kBillion - 250'000'000,
                              FileTime{kFirst1980, 0}},
                    RangeCase{"back_a_nanosecond_before_1980",
                              PreviewWay::Shift,
                              "a",
                              {},
                              (kFirst1980 - kOwnTime) * kBillion - 250'000'001,
                              {},
                              "ずらした日時が範囲外です"},
                    RangeCase{"on_to_the_end_of_2099",
                              PreviewWay::Shift,
                              "a",
                              {},
                              (kFirst2100 - kOwnTime) * kBillion - 250'000'001,
                              FileTime{kFirst2100 - 1, 999'999'999}},
                    RangeCase{"on_to_2100",
                              PreviewWay::Shift,
                              "a",
                              {},
                              (kFirst2100 - kOwnTime) * kBillion - 250'000'000,
                              {},
                              "ずらした日時が範囲外です"},
                    // The largest shifts the shift dialog gives, and beyond: never wrapped.
                    RangeCase{"back_9223372036_seconds",
                              PreviewWay::Shift,
                              "a",
                              {},
                              -9'223'372'036 * kBillion,
                              {},
                              "ずらした日時が範囲外です"},
                    RangeCase{"on_9223372036_seconds",
                              PreviewWay::Shift,
                              "a",
                              {},
                              9'223'372'036 * kBillion,
                              {},
                              "ずらした日時が範囲外です"},
                    RangeCase{"on_the_most", PreviewWay::Shift, "a", {}, kMostNs, {}, "ずらした日時が範囲外です"},
                    RangeCase{
                        "back_the_most", PreviewWay::Shift, "a", {}, -kMostNs - 1, {}, "ずらした日時が範囲外です"}));

// The range is judged on the instant, not on the year as recorded: 2100-01-01 00:00 at +09:00 is
// 15:00 on the last day of 2099 in UTC and passes. 1970-01-01 05:00 at +09:00 is four hours before
// the epoch, a negative count of seconds, and is refused like any other early time. In the last
// case the reason names the file name, since that is where the time came from.
INSTANTIATE_TEST_SUITE_P(Capture, PreviewRange,
                         testing::Values(RangeCase{"year_9999",
                                                   PreviewWay::CaptureTime,
                                                   "a.jpg",
                                                   Taken(9999, 12, 31, 23, 59, 59, RecordedZone::Local),
                                                   0,
                                                   {},
                                                   "撮影日時が範囲外です"},
                                         RangeCase{"end_of_2099", PreviewWay::CaptureTime, "a.jpg",
                                                   Taken(2099, 12, 31, 23, 59, 59, RecordedZone::Utc), 0,
                                                   FileTime{kFirst2100 - 1, 0}},
                                         // 2100 at +09:00 is still 2099 here.
                                         RangeCase{"2100_east_of_here", PreviewWay::CaptureTime, "a.jpg",
                                                   Taken(2100, 1, 1, 0, 0, 0, RecordedZone::Offset, 9 * 60), 0,
                                                   FileTime{kFirst2100 - 9 * 3600, 0}},
                                         RangeCase{"end_of_1979",
                                                   PreviewWay::CaptureTime,
                                                   "a.jpg",
                                                   Taken(1979, 12, 31, 23, 59, 59, RecordedZone::Utc),
                                                   0,
                                                   {},
                                                   "撮影日時が範囲外です"},
                                         RangeCase{"before_the_epoch",
                                                   PreviewWay::CaptureTime,
                                                   "a.jpg",
                                                   Taken(1970, 1, 1, 5, 0, 0, RecordedZone::Offset, 9 * 60),
                                                   0,
                                                   {},
                                                   "撮影日時が範囲外です"},
                                         // Without a capture time, the name's.
                                         RangeCase{"name_in_2100",
                                                   PreviewWay::CaptureTime,
                                                   "IMG_21000101_000000.jpg",
                                                   {},
                                                   0,
                                                   {},
                                                   "ファイル名の日時が範囲外です"}));

// The same two borders reached through the name alone. The date without a time becomes 2100-01-01
// 22:13:20.25 with the file's own time of day, and is refused with the same reason as a full time
// in the name.
INSTANTIATE_TEST_SUITE_P(
    Name, PreviewRange,
    testing::Values(
        RangeCase{
            "year_9999", PreviewWay::NameTime, "IMG_99991231_235959.jpg", {}, 0, {}, "ファイル名の日時が範囲外です"},
        RangeCase{"start_of_1980", PreviewWay::NameTime, "IMG_19800101_000000.jpg", {}, 0, FileTime{kFirst1980, 0}},
        RangeCase{
            "end_of_1979", PreviewWay::NameTime, "IMG_19791231_235959.jpg", {}, 0, {}, "ファイル名の日時が範囲外です"},
        // A date alone, at the file's own time of day.
        RangeCase{"date_alone_in_2100",
                  PreviewWay::NameTime,
                  "IMG-21000101-WA0001.jpg",
                  {},
                  0,
                  {},
                  "ファイル名の日時が範囲外です"}));

}  // namespace

namespace {

// A card: files in tree order below /card/, a folder that cannot be read
// between them, and a hidden one left out.
TEST_F(PreviewJobTest, ATreeIsReadInTreeOrderAndGivesAPlanForEachFolder)
{
    // Gives each file the same time on disk but its own capture minute, so a time in a plan can be
    // traced to the file it was recorded in.
    const auto add = [&](const std::string& path, int minute) {
        platform.files["/card/" + path].time = {kOwnTime, 0};
        platform.media["/card/" + path] = {Taken(2024, 2, 3, 12, minute, 0, RecordedZone::Utc), {}};
    };
    // 101CANON is added before 100CANON, so the order expected below cannot come from the order of
    // adding.
    add("DCIM/101CANON/IMG_0002.JPG", 2);
    add("DCIM/100CANON/IMG_0001.JPG", 1);
    add("DCIM/100CANON/MVI_0003.MP4", 3);
    add("DCIM/.thumbs/t.jpg", 4);
    add("top.txt", 5);
    // Sits in a folder that is read and has no capture time, yet must give no row: it does not
    // match the pattern.
    platform.files["/card/DCIM/100CANON/notes.txt"].time = {kOwnTime, 0};
    // This folder has no files, only an error to give when it is read. It must show as a row of
    // its own and must not end the walk.
    platform.folders["/card/DCIM/102CANON/"].error = EACCES;

    job = std::make_unique<PreviewJob>(TreeQuery{"/card", "*.jpg;*.mp4", false}, PreviewWay::CaptureTime);
    // True before Exec has run: a job made from a query has its files still to find.
    EXPECT_TRUE(job->Walking());
    UnstoppedRun observer;
    KeptRows kept;
    job->Exec(platform, observer, kept);
    ASSERT_TRUE(job->IsComplete());
    std::vector<std::string> names;
    for (const PreviewRow& row : kept.rows) {
        // row.folder is an index into FolderPaths, whose entries are relative to the root and end
        // in a slash, so path and name join as they are. The reason is added for folder rows
        // alone.
        names.push_back(job->FolderPaths()[row.folder] + row.name + (row.isFolder ? " | " + row.reason : ""));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"DCIM/100CANON/IMG_0001.JPG", "DCIM/100CANON/MVI_0003.MP4",
                                               "DCIM/101CANON/IMG_0002.JPG",
                                               "DCIM/102CANON/ | アクセス権がないため読み込めません"}));
    // Counts the two folders that gave files. Of the two that gave none, the hidden one and the
    // one that cannot be read, just one is counted as left out.
    EXPECT_EQ(job->FolderCount(), 2u);
    EXPECT_EQ(job->FoldersLeftOut(), 1u);

    const std::vector<Plan> plans = job->ToPlans();
    // One plan for each folder with files to set; the folder that could not be read gets none. The
    // plans carry full paths with the root in front, unlike the rows.
    ASSERT_EQ(plans.size(), 2u);
    EXPECT_EQ(plans[0].files.Folder(), "/card/DCIM/100CANON/");
    EXPECT_EQ(plans[0].Size(), 2u);
    EXPECT_EQ(plans[1].files.PathOf(0), "/card/DCIM/101CANON/IMG_0002.JPG");
    // Midnight of 2024-02-03, 1'706'918'400, plus 12 hours and 2 minutes, 43'320 seconds: the
    // minute given to IMG_0002.JPG above.
    EXPECT_EQ(std::get<RecordedTimes>(plans[1].target).times[0].seconds, 1'706'961'720);  // 2024-02-03 12:02 UTC
}

TEST_F(PreviewJobTest, AStopWhileATreeIsWalkedEndsTheWalk)
{
    platform.files["/card/DCIM/100CANON/IMG_0001.JPG"].time = {kOwnTime, 0};
    std::atomic<bool> reading{false};
    // Holds the walk inside a folder until the job raises its stop flag. The flag reading is set
    // first, because the observer asks for the stop only after seeing it.
    platform.whileReadingFolder = [&](const std::string&, const std::atomic<bool>& stop) {
        reading = true;
        while (!stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    class StopOnceReading final : public RunObserver {
    public:
        explicit StopOnceReading(const std::atomic<bool>& reading) : reading_(reading) {}
        void Advance(std::size_t, std::size_t, std::string_view) override {}
        bool ShouldStop() override { return reading_; }

    private:
        const std::atomic<bool>& reading_;
    };
    // The folder holds a file whose name has a full date, so a walk that went on would give a row
    // and a plan; the checks below could not pass by chance.
    job = std::make_unique<PreviewJob>(TreeQuery{"/card"}, PreviewWay::NameTime);
    StopOnceReading observer(reading);
    KeptRows kept;
    job->Exec(platform, observer, kept);
    // A job that was stopped stays incomplete and hands out no plans, so nothing can be changed
    // from half a walk.
    EXPECT_FALSE(job->IsComplete());
    EXPECT_TRUE(kept.rows.empty());
    EXPECT_TRUE(job->ToPlans().empty());
}

}  // namespace

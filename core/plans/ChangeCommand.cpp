#include "core/plans/ChangeCommand.h"

#include "core/dates/Clock.h"
#include "core/dates/DateDialog.h"
#include "core/dates/DateFormat.h"
#include "core/dates/DateTimeText.h"
#include "core/dates/PackedFileDate.h"
#include "core/names/OneLineName.h"
#include "core/plans/ChangeMessages.h"
#include "core/plans/PlanSequenceJob.h"
#include "core/plans/Platform.h"
#include "core/plans/ScopedFile.h"
#include "core/plans/UserNotifier.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

// A notice names at most this many files a restore left alone; a box taller than
// the screen helps nobody.
constexpr std::size_t kChangedSinceShown = 20;

void FillFields(DateDialog& dialog, const DateTime& value)
{
    dialog.SetFieldText(DateField::Year, FormatDateField(DateField::Year, value));
    dialog.SetFieldText(DateField::Month, FormatDateField(DateField::Month, value));
    dialog.SetFieldText(DateField::Day, FormatDateField(DateField::Day, value));
    dialog.SetFieldText(DateField::Hour, FormatDateField(DateField::Hour, value));
    dialog.SetFieldText(DateField::Minute, FormatDateField(DateField::Minute, value));
    dialog.SetFieldText(DateField::Second, FormatDateField(DateField::Second, value));
}

// A notice naming the files a restore passed over, if there are any.
void ShowNames(const char* header, const std::vector<std::string>& paths, UserNotifier& notifier)
{
    if (paths.empty()) {
        return;
    }
    const std::size_t shown = std::min(paths.size(), kChangedSinceShown);
    // Each on one line and in its own order, whoever shows them.
    std::vector<std::string> names;
    names.reserve(shown + 1);
    for (std::size_t i = 0; i < shown; ++i) {
        names.push_back(OneLineName(paths[i]));
    }
    if (shown < paths.size()) {
        names.push_back("ほか " + std::to_string(paths.size() - shown) + " 件");
    }
    notifier.ShowInformation(header, names);
}

// The single file's date, as the dialog starts from it, or the message that
// tells why it could not be read. Reaches the file system.
struct StartValue {
    std::optional<DateTime> value;
    std::string failure;
};

StartValue ReadStartValue(const Selection& selection, Platform& platform)
{
    // Opened relative to its directory, as the run will, so that a path
    // longer than the system takes whole still works.
    const DirectorySession session(platform, selection.files.Folder());
    ScopedFile file(platform, session.Open(selection.files[0], FileAccess::Read, selection.files.Rule(0)));
    if (!file.File().IsOpen()) {
        return {std::nullopt, kReadOpenFailedPrefix + OneLineName(selection.StartPath()) + kReadOpenFailedSuffix};
    }
    const std::optional<PackedFileDate> date = platform.TimeToLocalDate(file.File().times.modified);
    file.Close();
    if (!date) {
        return {std::nullopt, kDateReadFailed};
    }
    return {FileDateToDateTime(*date), {}};
}

// Fills the dialog from the start value (the file's date for one file, the
// current time for several), runs it, and gives the plan when the user
// confirmed. now is the current local time. A file already within the
// confirmed two-second step keeps its exact time.
std::optional<Plan> ConfirmChange(Selection selection, const DateTime& start, DateDialog& dialog, const DateTime& now,
                                  LocalTimeZone& platform)
{
    dialog.SetHeaderText(selection.StartsFromFile() ? selection.StartPath() : std::string(kCurrentTimeHeader));
    FillFields(dialog, start);
    if (dialog.ShowModal() != kModalResultOk) {
        return std::nullopt;
    }
    // A text that does not convert cannot come from the dialog; should one
    // arrive, it is treated like a date without packed form and fails to set.
    const auto confirmed = ParseDateTimeText(dialog.DateTimeText(), now.year);
    const std::optional<PackedFileDate> date = confirmed ? PackFileDate(*confirmed, kLastSettableYear) : std::nullopt;
    const std::optional<FileTime> time = date ? platform.LocalDateToTime(*date) : std::nullopt;
    return Plan::SetAll(std::move(selection.files), time, kPackedSecondStepNs);
}

}  // namespace

// The single file's date, read for the selection it starts the dialog of.
class ChangeCommand::StartValueRead final : public OffThread::Task {
public:
    explicit StartValueRead(Selection files) : selection(std::move(files)) {}

    void Exec(Platform& platform, RunObserver& observer) override
    {
        observer.Advance(0, 1, selection.files[0]);
        value = ReadStartValue(selection, platform);
    }

    Selection selection;
    StartValue value;
};

// A plan run by its job, which keeps the result for the command to take.
class ChangeCommand::PlanRun final : public OffThread::Task {
public:
    PlanRun(std::vector<Plan> plans, std::string root) : job(std::move(plans), std::move(root)) {}

    void Exec(Platform& platform, RunObserver& observer) override { job.Exec(platform, observer); }

    PlanSequenceJob job;
};

ChangeCommand::ChangeCommand(OffThread& offThread, Platform& platform, Clock& clock, UserNotifier& notifier,
                             Listener& listener)
    : offThread_(offThread), platform_(platform), clock_(clock), notifier_(notifier), listener_(listener)
{
}

void ChangeCommand::Change(Selection selection, DateDialog& dialog)
{
    if (selection.Empty()) {
        return;
    }
    if (!selection.StartsFromFile()) {
        Confirm(std::move(selection), clock_.Now(), dialog);
        return;
    }
    // The file's date may take as long as its share likes.
    offThread_.Run(OffThread::Step::ReadStartValue, std::make_unique<StartValueRead>(std::move(selection)),
                   [this, &dialog](StartValueRead& read, const OffThread::Ended& ended) {
                       if (ended.givenUp) {
                           listener_.StartValueCancelled();
                           return;
                       }
                       if (ended.closing) {
                           return;
                       }
                       if (!ended.error.empty()) {
                           notifier_.ShowError(ended.error);
                       } else if (!read.value.value) {
                           notifier_.ShowError(read.value.failure);
                       } else {
                           Confirm(std::move(read.selection), *read.value.value, dialog);
                       }
                   });
}

void ChangeCommand::Confirm(Selection selection, const DateTime& start, DateDialog& dialog)
{
    std::optional<Plan> plan = ConfirmChange(std::move(selection), start, dialog, clock_.Now(), platform_);
    if (plan) {
        Run(std::move(*plan));
    }
}

void ChangeCommand::Run(Plan plan)
{
    std::vector<Plan> plans;
    plans.push_back(std::move(plan));
    Run(std::move(plans));
}

void ChangeCommand::Run(std::vector<Plan> plans, std::string root)
{
    if (plans.empty()) {
        return;
    }
    const OffThread::Step step =
        plans.front().purpose == Plan::Purpose::Restore ? OffThread::Step::Restore : OffThread::Step::Change;
    offThread_.Run(step, std::make_unique<PlanRun>(std::move(plans), std::move(root)),
                   [this](PlanRun& run, const OffThread::Ended& ended) { Report(run.job, ended); });
}

void ChangeCommand::Report(PlanSequenceJob& job, const OffThread::Ended& ended)
{
    Outcome outcome;
    outcome.restore = job.IsRestore();
    outcome.total = job.Total();
    outcome.folders = job.FolderCount();
    outcome.root = job.Root();
    outcome.nameInHand = ended.nameInHand;
    // Given up on only while a file is in hand: once the result is final,
    // a close that hangs changes nothing of it.
    const bool givenUp = ended.givenUp && !job.IsResultReady();
    outcome.results = job.TakeResults();
    if (outcome.results.empty()) {
        outcome.results.emplace_back();
    }
    // The folder the run ended in tells how it ended.
    RunResult& result = outcome.results.back();
    if (!ended.error.empty()) {
        result.failure = RunFailure{ended.error, false};
    }
    bool changed = false;
    for (const RunResult& folder : outcome.results) {
        outcome.done += outcome.restore ? folder.newTimes.Size() : folder.done;
        changed = changed || !folder.undo.Empty();
    }
    if (givenUp) {
        // What the worker did to the file in hand is unknown; every file
        // whose set came back is in the record all the same. The name
        // told is below the root; the folder's list takes the name alone.
        const std::string_view inHand = ended.nameInHand;
        result.unsettled.Add(inHand.substr(inHand.rfind('/') + 1));
        outcome.summary = Summary::Abandoned;
    } else if (result.failure && result.failure->beyondVolume) {
        outcome.summary = Summary::BeyondVolume;
    } else if (result.failure && result.failure->fileLeftChanged) {
        outcome.summary = Summary::FailedLeftChanged;
    } else if (result.failure) {
        outcome.summary = Summary::Failed;
    } else if (result.stopped) {
        outcome.summary = Summary::Stopped;
    } else if (outcome.restore) {
        outcome.summary = Summary::Restored;
    } else if (!changed) {
        // Every file had its time already (the dialog confirmed unedited):
        // nothing was written, and nothing is claimed.
        outcome.summary = Summary::NothingChanged;
    } else {
        outcome.summary = Summary::Completed;
    }
    listener_.RunEnded(outcome);
    if (!givenUp) {
        ReportRunResults(outcome.results, notifier_);
    }
    listener_.RunReported();
}

void ReportRunResult(const RunResult& result, UserNotifier& notifier)
{
    if (result.failure) {
        if (result.failure->warningSound) {
            notifier.WarningSound();
        }
        notifier.ShowError(result.failure->message);
    }
    ShowNames(result.restore ? kChangedSinceHeader : kReplacedSinceHeader, result.changedSince, notifier);
    ShowNames(kSkippedHeader, result.skipped, notifier);
}

void ReportRunResults(const std::vector<RunResult>& results, UserNotifier& notifier)
{
    if (results.size() == 1) {
        ReportRunResult(results.front(), notifier);
        return;
    }
    RunResult all;
    for (const RunResult& folder : results) {
        all.restore = folder.restore;
        if (folder.failure) {
            all.failure = folder.failure;
        }
        all.changedSince.insert(all.changedSince.end(), folder.changedSince.begin(), folder.changedSince.end());
        all.skipped.insert(all.skipped.end(), folder.skipped.begin(), folder.skipped.end());
    }
    ReportRunResult(all, notifier);
}

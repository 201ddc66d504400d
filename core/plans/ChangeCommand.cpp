#include "core/plans/ChangeCommand.h"

#include "core/dates/DateDialog.h"
#include "core/dates/DateFormat.h"
#include "core/dates/DateTimeText.h"
#include "core/dates/PackedFileDate.h"
#include "core/names/OneLineName.h"
#include "core/plans/ChangeMessages.h"
#include "core/plans/Platform.h"
#include "core/plans/ScopedFile.h"
#include "core/plans/UserNotifier.h"

#include <algorithm>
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

}  // namespace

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

std::optional<Plan> ConfirmChange(Selection selection, const DateTime& start, DateDialog& dialog, const DateTime& now,
                                  Platform& platform)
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

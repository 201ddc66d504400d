#include "core/ChangeCommand.h"

#include "core/ChangeMessages.h"
#include "core/Clock.h"
#include "core/DateDialog.h"
#include "core/DateFormat.h"
#include "core/DateTimeText.h"
#include "core/FileBrowser.h"
#include "core/OneLineName.h"
#include "core/PackedFileDate.h"
#include "core/Platform.h"
#include "core/ScopedFile.h"
#include "core/UserNotifier.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// A notice names at most this many files a restore left alone; a box taller than
// the screen helps nobody.
constexpr std::size_t kChangedSinceShown = 20;

std::string WithTrailingSeparator(std::string directory)
{
    // '/' never occurs inside a multi-byte UTF-8 sequence, so the last byte is
    // the last character here.
    if (directory.empty() || directory.back() != '/') {
        directory.push_back('/');
    }
    return directory;
}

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

class UnstoppableRun final : public RunObserver {
public:
    void Advance(std::size_t, std::size_t, std::string_view) override {}
    bool ShouldStop() override { return false; }
};

}  // namespace

std::optional<ChangeRequest> TakeSelection(const FileBrowser& browser)
{
    const int selectedCount = browser.SelectedCount();
    if (selectedCount == 0) {
        return std::nullopt;
    }
    ChangeRequest request;
    request.directory = WithTrailingSeparator(browser.Directory());
    if (selectedCount == 1) {
        request.names.Add(GetSelectFileName(browser));
        return request;
    }
    const std::vector<int> selected = browser.SelectedIndices();
    request.names.Reserve(selected.size(), selected.size() * 16);
    for (const int index : selected) {
        request.names.Add(browser.EntryText(index));
    }
    return request;
}

StartValue ReadStartValue(const ChangeRequest& request, Platform& platform)
{
    // Opened relative to its directory, as the run will, so that a path
    // longer than the system takes whole still works.
    const DirectorySession session(platform, request.directory);
    ScopedFile file(platform, session.Open(request.names[0], FileAccess::Read));
    if (!file.File().IsOpen()) {
        return {std::nullopt, kReadOpenFailedPrefix + OneLineName(request.StartPath()) + kReadOpenFailedSuffix};
    }
    const std::optional<PackedFileDate> date = platform.TimeToLocalDate(file.File().times.modified);
    file.Close();
    if (!date) {
        return {std::nullopt, kDateReadFailed};
    }
    return {FileDateToDateTime(*date), {}};
}

std::optional<ChangePlan> ConfirmChange(ChangeRequest request, const DateTime& start, DateDialog& dialog,
                                        const DateTime& now)
{
    dialog.SetHeaderText(request.StartsFromFile() ? request.StartPath() : std::string(kCurrentTimeHeader));
    FillFields(dialog, start);
    if (dialog.ShowModal() != kModalResultOk) {
        return std::nullopt;
    }
    ChangePlan plan;
    // A text that does not convert cannot come from the dialog; should one
    // arrive, it is treated like a date without packed form and fails to set.
    const auto confirmed = ParseDateTimeText(dialog.DateTimeText(), now.year);
    plan.date = confirmed ? PackFileDate(*confirmed, kLastSettableYear) : std::nullopt;
    plan.directory = std::move(request.directory);
    plan.names = std::move(request.names);
    return plan;
}

std::optional<ChangePlan> PrepareChange(const FileBrowser& browser, DateDialog& dialog, Platform& platform,
                                        Clock& clock, UserNotifier& notifier)
{
    std::optional<ChangeRequest> request = TakeSelection(browser);
    if (!request) {
        return std::nullopt;
    }
    DateTime start = clock.Now();
    if (request->StartsFromFile()) {
        const StartValue read = ReadStartValue(*request, platform);
        if (!read.value) {
            notifier.ShowError(read.failure);
            return std::nullopt;
        }
        start = *read.value;
    }
    return ConfirmChange(std::move(*request), start, dialog, clock.Now());
}

void ReportRunResult(const RunResult& result, UserNotifier& notifier)
{
    if (result.failure) {
        if (result.failure->warningSound) {
            notifier.WarningSound();
        }
        notifier.ShowError(result.failure->message);
    }
    ShowNames(kChangedSinceHeader, result.changedSince, notifier);
    ShowNames(kSkippedHeader, result.skipped, notifier);
}

void RunChangeCommand(const FileBrowser& browser, DateDialog& dialog, Platform& platform, Clock& clock,
                      UserNotifier& notifier)
{
    const std::optional<ChangePlan> plan = PrepareChange(browser, dialog, platform, clock, notifier);
    if (!plan) {
        return;
    }
    UnstoppableRun observer;
    ReportRunResult(ApplyChange(*plan, platform, observer), notifier);
}

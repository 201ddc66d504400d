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

namespace {

// A restore names at most this many files it left alone; a box taller than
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

// The start value from the single selected file; nothing after reporting a failure.
std::optional<DateTime> ReadStartValue(const std::string& directory, const std::string& name, Platform& platform,
                                       UserNotifier& notifier)
{
    // Opened relative to its directory, as the run will, so that a path
    // longer than the system takes whole still works.
    const DirectorySession session(platform, directory);
    ScopedFile file(platform, session.Open(name, FileAccess::Read));
    if (!file.File().IsOpen()) {
        notifier.ShowError(kReadOpenFailedPrefix + OneLineName(directory + name) + kReadOpenFailedSuffix);
        return std::nullopt;
    }
    const std::optional<PackedFileDate> date = platform.TimeToLocalDate(file.File().times.modified);
    file.Close();
    if (!date) {
        notifier.ShowError(kDateReadFailed);
        return std::nullopt;
    }
    return FileDateToDateTime(*date);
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

class UnstoppableRun final : public RunObserver {
public:
    void Advance(std::size_t, std::size_t, std::string_view) override {}
    bool ShouldStop() override { return false; }
};

}  // namespace

std::optional<ChangePlan> PrepareChange(const FileBrowser& browser, DateDialog& dialog, Platform& platform,
                                        Clock& clock, UserNotifier& notifier)
{
    const int selectedCount = browser.SelectedCount();
    if (selectedCount == 0) {
        return std::nullopt;
    }
    ChangePlan plan;
    plan.directory = WithTrailingSeparator(browser.Directory());

    std::optional<DateTime> startValue;
    if (selectedCount == 1) {
        const std::string name = GetSelectFileName(browser);
        startValue = ReadStartValue(plan.directory, name, platform, notifier);
        if (!startValue) {
            return std::nullopt;
        }
        dialog.SetHeaderText(plan.directory + name);
    } else {
        dialog.SetHeaderText(kCurrentTimeHeader);
        startValue = clock.Now();
    }
    FillFields(dialog, *startValue);

    if (dialog.ShowModal() != kModalResultOk) {
        return std::nullopt;
    }

    // A text that does not convert cannot come from the dialog; should one
    // arrive, it is treated like a date without packed form and fails to set.
    const auto confirmed = ParseDateTimeText(dialog.DateTimeText(), clock.Now().year);
    plan.date = confirmed ? PackFileDate(*confirmed, kLastSettableYear) : std::nullopt;

    const std::vector<int> selected = browser.SelectedIndices();
    plan.names.Reserve(selected.size(), selected.size() * 16);
    for (const int index : selected) {
        plan.names.Add(browser.EntryText(index));
    }
    return plan;
}

void ReportRunResult(const RunResult& result, UserNotifier& notifier)
{
    if (result.failure) {
        if (result.failure->warningSound) {
            notifier.WarningSound();
        }
        notifier.ShowError(result.failure->message);
    }
    if (!result.changedSince.empty()) {
        std::string message = kChangedSinceHeader;
        const std::size_t shown = std::min(result.changedSince.size(), kChangedSinceShown);
        for (std::size_t i = 0; i < shown; ++i) {
            message += '\n';
            // One line a name: a line break in a name must not forge a line.
            message += OneLineName(result.changedSince[i]);
        }
        if (shown < result.changedSince.size()) {
            message += "\nほか " + std::to_string(result.changedSince.size() - shown) + " 件";
        }
        notifier.ShowError(message);
    }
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

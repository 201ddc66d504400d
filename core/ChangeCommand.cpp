#include "core/ChangeCommand.h"

#include "core/DateDialog.h"
#include "core/DateFormat.h"
#include "core/DateTimeText.h"
#include "core/FileBrowser.h"
#include "core/PackedFileDate.h"
#include "core/Platform.h"
#include "core/ScopedFile.h"
#include "core/UserNotifier.h"

namespace {

constexpr char kCurrentTimeHeader[] = "これは現在の日付と時間です。";
constexpr char kReadOpenFailedPrefix[] = "読み込みファイル";
constexpr char kReadOpenFailedSuffix[] = "がオープンできません。";
constexpr char kDateReadFailed[] = "日付が取得できません。";
constexpr char kWriteOpenFailedPrefix[] = "ﾌｧｲﾙ";
constexpr char kWriteOpenFailedSuffix[] = "がｵｰﾌﾟﾝできません。";
constexpr char kDateSetFailed[] = "日付がｾｯﾄできません。";

std::string WithTrailingSeparator(std::string directory)
{
    // '/' never occurs inside a multi-byte UTF-8 sequence, so the last byte is
    // the last character here.
    if (directory.empty() || directory.back() != '/') {
        directory.push_back('/');
    }
    return directory;
}

// The start value from the single selected file; false after reporting a failure.
bool ReadStartValue(const std::string& path, Platform& platform, UserNotifier& notifier, DateTime& startValue)
{
    ScopedFile file(platform, platform.OpenForReading(path));
    if (!file.IsOpen()) {
        notifier.ShowError(kReadOpenFailedPrefix + path + kReadOpenFailedSuffix);
        return false;
    }
    const PackedFileDate date = platform.FileGetDate(file.Handle());
    file.Close();
    if (date == kFileDateError) {
        notifier.ShowError(kDateReadFailed);
        return false;
    }
    startValue = FileDateToDateTime(date);
    return true;
}

void FillFields(DateDialog& dialog, const DateTime& value)
{
    dialog.SetFieldText(DateField::Year, FormatDateTimePart("yyyy", value));
    dialog.SetFieldText(DateField::Month, FormatDateTimePart("mm", value));
    dialog.SetFieldText(DateField::Day, FormatDateTimePart("dd", value));
    dialog.SetFieldText(DateField::Hour, FormatDateTimePart("hh", value));
    dialog.SetFieldText(DateField::Minute, FormatDateTimePart("nn", value));
    dialog.SetFieldText(DateField::Second, FormatDateTimePart("ss", value));
}

// False after reporting a failure.
bool WriteDate(const std::string& path, PackedFileDate date, Platform& platform, UserNotifier& notifier)
{
    ScopedFile file(platform, platform.OpenForReadingAndWriting(path));
    if (!file.IsOpen()) {
        notifier.WarningSound();
        notifier.ShowError(kWriteOpenFailedPrefix + path + kWriteOpenFailedSuffix);
        return false;
    }
    const int error = platform.FileSetDate(file.Handle(), date);
    file.Close();
    if (error != 0) {
        notifier.ShowError(kDateSetFailed);
        return false;
    }
    return true;
}

}  // namespace

void RunChangeCommand(const FileBrowser& browser, DateDialog& dialog, Platform& platform, UserNotifier& notifier)
{
    const int selectedCount = browser.SelectedCount();
    if (selectedCount == 0) {
        return;
    }
    const std::string directory = WithTrailingSeparator(browser.Directory());

    DateTime startValue;
    if (selectedCount == 1) {
        const std::string path = directory + GetSelectFileName(browser);
        if (!ReadStartValue(path, platform, notifier, startValue)) {
            return;
        }
        dialog.SetHeaderText(path);
    } else {
        dialog.SetHeaderText(kCurrentTimeHeader);
        startValue = platform.Now();
    }
    FillFields(dialog, startValue);

    if (dialog.ShowModal() != kModalResultOk) {
        return;
    }

    // A text that does not convert cannot come from the dialog; should one
    // arrive, it is treated like a date without packed form and fails to set.
    const auto confirmed = ParseDateTimeText(dialog.DateTimeText(), platform.Now().year);
    const PackedFileDate date = confirmed ? DateTimeToFileDate(*confirmed) : kNoFileDate;

    std::string path;
    path.reserve(directory.size() + 256);
    const ScopedDirectory inDirectory(platform, directory);
    for (const int index : browser.SelectedIndices()) {
        path.assign(directory);
        path.append(browser.EntryText(index));
        if (!WriteDate(path, date, platform, notifier)) {
            return;
        }
    }
}

#pragma once

#include "core/ChangeRun.h"
#include "core/DateTime.h"

#include <optional>
#include <string>

class Clock;
class DateDialog;
class FileBrowser;
class Platform;
class UserNotifier;

// What the change command takes from the browser before anything reaches a
// file system: the folder and the selected names in list order. The names
// are taken at once, so that what the user selected when pressing 変更 is
// what the run changes, however long the start value takes to read.
struct ChangeRequest {
    std::string directory;  // with its trailing "/"
    NameList names;

    // The dialog starts from this file's own date when it is the only one.
    bool StartsFromFile() const { return names.Size() == 1; }
    std::string StartPath() const { return directory + std::string(names[0]); }
};

// Nothing when nothing is selected.
std::optional<ChangeRequest> TakeSelection(const FileBrowser& browser);

// The single file's date, as the dialog starts from it, or the message that
// tells why it could not be read. Reaches the file system: may take as long
// as a share likes, so callers run it off the window's thread.
struct StartValue {
    std::optional<DateTime> value;
    std::string failure;
};
StartValue ReadStartValue(const ChangeRequest& request, Platform& platform);

// Fills the dialog from the start value (the file's date for one file, the
// current time for several), runs it, and gives the plan when the user
// confirmed. now is the current local time.
std::optional<ChangePlan> ConfirmChange(ChangeRequest request, const DateTime& start, DateDialog& dialog,
                                        const DateTime& now);

// The command up to the end of the dialog on the calling thread: the
// selection, the start value (a failure is reported), the dialog. The plan to
// apply when the user confirmed; nothing after a failure, a cancel or an
// empty selection.
std::optional<ChangePlan> PrepareChange(const FileBrowser& browser, DateDialog& dialog, Platform& platform,
                                        Clock& clock, UserNotifier& notifier);

// Tells the user how a run ended, once its last file is closed: the failure
// (after the warning sound where it has one), then any file a restore left
// alone or could not give back, as notices. A run that ended well or was
// stopped shows nothing.
void ReportRunResult(const RunResult& result, UserNotifier& notifier);

// The whole command on the calling thread: prepare, apply, report. Stops at
// the first failure; files already changed stay changed.
void RunChangeCommand(const FileBrowser& browser, DateDialog& dialog, Platform& platform, Clock& clock,
                      UserNotifier& notifier);

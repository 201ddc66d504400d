#pragma once

#include "core/ChangeRun.h"

#include <optional>

class Clock;
class DateDialog;
class FileBrowser;
class Platform;
class UserNotifier;

// The change command up to the end of the dialog: reads the selection, starts
// the dialog from the single selected file's date or from the current time
// for several files, and runs it. The plan to apply when the user confirmed;
// nothing after a failure (already reported), a cancel or an empty selection.
std::optional<ChangePlan> PrepareChange(const FileBrowser& browser, DateDialog& dialog, Platform& platform,
                                        Clock& clock, UserNotifier& notifier);

// Tells the user how a run ended, once its last file is closed: the failure
// (after the warning sound where it has one), then any file a restore left
// alone. A run that ended well or was stopped shows nothing.
void ReportRunResult(const RunResult& result, UserNotifier& notifier);

// The whole command on the calling thread: prepare, apply, report. Stops at
// the first failure; files already changed stay changed.
void RunChangeCommand(const FileBrowser& browser, DateDialog& dialog, Platform& platform, Clock& clock,
                      UserNotifier& notifier);

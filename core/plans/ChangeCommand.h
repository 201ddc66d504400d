#pragma once

#include "core/dates/DateTime.h"
#include "core/plans/Plan.h"
#include "core/plans/RunResult.h"
#include "core/plans/Selection.h"

#include <optional>
#include <string>

class DateDialog;
class LocalTimeZone;
class Platform;
class UserNotifier;

// The single file's date, as the dialog starts from it, or the message that
// tells why it could not be read. Reaches the file system: may take as long
// as a share likes, so callers run it off the window's thread.
struct StartValue {
    std::optional<DateTime> value;
    std::string failure;
};
StartValue ReadStartValue(const Selection& selection, Platform& platform);

// Fills the dialog from the start value (the file's date for one file, the
// current time for several), runs it, and gives the plan when the user
// confirmed. now is the current local time. A file already within the
// confirmed two-second step keeps its exact time.
std::optional<Plan> ConfirmChange(Selection selection, const DateTime& start, DateDialog& dialog, const DateTime& now,
                                  LocalTimeZone& platform);

// Tells the user how a run ended, once its result is final: the failure
// (after the warning sound where it has one), then any file left alone or
// not given back, as notices. A run that ended well or was stopped shows
// nothing.
void ReportRunResult(const RunResult& result, UserNotifier& notifier);

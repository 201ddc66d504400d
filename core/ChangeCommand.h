#pragma once

class DateDialog;
class FileBrowser;
class Platform;
class UserNotifier;

// Sets the last-write time of every selected file to a date and time the user
// confirms in the dialog. Starts the dialog from the single selected file's
// date, or from the current time when several files are selected. Stops at the
// first failure, which it reports once; files already changed stay changed.
void RunChangeCommand(const FileBrowser& browser, DateDialog& dialog, Platform& platform, UserNotifier& notifier);

#pragma once

#include <functional>

class QDialog;
class QWidget;

// Ctrl+Q and Ctrl+W end the program from each of its windows, as 閉じる
// does in the main window. The program is one window and what it opens over
// it, and the main window's Ctrl+W already ends it, so a dialog keeps to
// that; Esc is what closes a dialog alone. A dialog is cancelled first, as
// by Esc, and the main window then closes as from its own keys: the same
// question while a change runs, nothing asked otherwise.
class CloseKeys {
public:
    // The keys in window (and anything in it) call then.
    static void Install(QWidget* window, std::function<void()> then);
    // The keys in dialog cancel it, then close mainWindow from the event
    // loop, once a modal dialog's own loop has ended.
    static void EndProgramFrom(QDialog* dialog, QWidget* mainWindow);
};

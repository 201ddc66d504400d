#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

// Activates window and waits until the application, not only the platform,
// has it as the active window, or a modal window over it that takes the
// keys: a dialog just closed may still count as active for a moment, and
// keys sent meanwhile are lost.
inline bool MakeActive(QWidget* window)
{
    window->activateWindow();
    return QTest::qWaitFor([window] {
        QWidget* active = QApplication::activeWindow();
        return active == window || (active != nullptr && active == QApplication::activeModalWidget());
    });
}

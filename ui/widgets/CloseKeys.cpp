/*
 * Binds Ctrl+Q and Ctrl+W to a callback; EndProgramFrom reuses Install with one that rejects the
 * dialog and then queues the main window's close.
 */
#include "ui/widgets/CloseKeys.h"

#include <QDialog>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QTimer>

#include <utility>

void CloseKeys::Install(QWidget* window, std::function<void()> then)
{
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        QObject::connect(new QShortcut(keys, window), &QShortcut::activated, window, then);
    }
}

void CloseKeys::EndProgramFrom(QDialog* dialog, QWidget* mainWindow)
{
    // Turns null if the main window is destroyed before a key is pressed.
    const QPointer<QWidget> main(mainWindow);
    Install(dialog, [dialog, main] {
        dialog->reject();
        if (main) {
            QTimer::singleShot(0, main, [main] { main->close(); });
        }
    });
}

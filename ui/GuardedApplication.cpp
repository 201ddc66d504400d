/*
 * Passes each event on to Qt inside a try block; a standard exception shows its own text, anything
 * else a fixed message.
 */
#include "ui/GuardedApplication.h"

#include "core/plans/UserNotifier.h"

#include <exception>

GuardedApplication::GuardedApplication(int& argc, char** argv, UserNotifier& notifier)
    : QApplication(argc, argv), notifier_(notifier)
{
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        notifier_.ShowError(error.what());
    } catch (...) {
        notifier_.ShowError("不明なエラーが発生しました。");
    }
    // Reached only after a catch: the event counts as not handled.
    return false;
}

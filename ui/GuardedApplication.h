#pragma once

#include <QApplication>

class UserNotifier;

// Shows an exception that escapes an event handler in the error box and goes
// on with the event loop, instead of ending the program.
class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    GuardedApplication(int& argc, char** argv, UserNotifier& notifier);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    UserNotifier& notifier_;
};

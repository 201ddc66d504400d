/*
 * Posts an event whose handler throws inside the guarded event loop, then lets a timer end the
 * loop; the exit code tells whether the message was shown and the loop survived.
 */
#include "ui/GuardedApplication.h"
#include "tests/support/RecordingNotifier.h"

#include <QTimer>
#include <QtTest>

#include <stdexcept>

namespace {

class ThrowingObject : public QObject {
public:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User) {
            throw std::runtime_error("handler failed");
        }
        return QObject::event(event);
    }
};

}  // namespace

// An exception that escapes a handler is shown once and the loop goes on.
int main(int argc, char** argv)
{
    RecordingNotifier notifier;
    GuardedApplication app(argc, argv, notifier);
    ThrowingObject thrower;
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    bool loopWentOn = false;
    // Fires well after the posted event, so the flag is set only if the loop outlived the
    // exception.
    QTimer::singleShot(50, [&] {
        loopWentOn = true;
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    // The whole list is compared: a message shown twice fails too.
    const bool shown = notifier.events == std::vector<std::string>{"handler failed"};
    if (!shown || !loopWentOn) {
        std::fprintf(stderr, "FAIL: message shown %d, loop went on %d\n", shown, loopWentOn);
        return 1;
    }
    std::printf("1 passed, 0 failed\n");
    return 0;
}

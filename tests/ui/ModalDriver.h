#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Acts on the next modal window once a nested exec() has shown it. Should
// the action never run (or leave the window open), the window is closed after
// a while, so a broken test fails instead of hanging.
class ModalDriver {
public:
    // Acts only on a modal window that wanted accepts (by default any), so
    // that a progress window shown first is passed over.
    explicit ModalDriver(
        std::function<void(QWidget*)> action, std::function<bool(QWidget*)> wanted = [](QWidget*) { return true; })
        : action_(std::move(action)), wanted_(std::move(wanted))
    {
        poll_.setInterval(10);
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || !modal->isVisible() || !wanted_(modal)) {
                return;
            }
            poll_.stop();
            reached_ = true;
            action_(modal);
        });
        poll_.start();
        watchdog_.setSingleShot(true);
        QObject::connect(&watchdog_, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modal->close();
            }
        });
        watchdog_.start(5000);
    }

    bool Reached() const { return reached_; }

private:
    std::function<void(QWidget*)> action_;
    std::function<bool(QWidget*)> wanted_;
    QTimer poll_;
    QTimer watchdog_;
    bool reached_ = false;
};

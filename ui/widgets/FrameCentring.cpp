#include "ui/widgets/FrameCentring.h"

#include <QEvent>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

void FrameCentring::Centre(QWidget* window)
{
    const QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    // A window's position is its frame's top left.
    const QPoint topLeft = FrameTopLeft(screen->availableGeometry(), window->frameGeometry().size());
    window->move(topLeft);
    const bool framed = window->frameGeometry().size() != window->size();
    if (!framed && window->findChild<FrameCentring*>(QString(), Qt::FindDirectChildrenOnly) == nullptr) {
        window->installEventFilter(new FrameCentring(window, topLeft));
    }
}

QPoint FrameCentring::FrameTopLeft(const QRect& available, const QSize& frameSize)
{
    QRect frame(QPoint(0, 0), frameSize);
    frame.moveCenter(available.center());
    return frame.topLeft();
}

FrameCentring::FrameCentring(QWidget* window, QPoint placedAt) : QObject(window), window_(window), placedAt_(placedAt)
{
}

bool FrameCentring::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        window_->frameGeometry().size() != window_->size()) {
        // Framed now: centred again with the frame, unless moved meanwhile.
        if (window_->frameGeometry().topLeft() == placedAt_ || window_->pos() == placedAt_) {
            const QScreen* screen = window_->screen();
            if (screen != nullptr) {
                window_->move(FrameTopLeft(screen->availableGeometry(), window_->frameGeometry().size()));
            }
        }
        window_->removeEventFilter(this);
        deleteLater();
    }
    return QObject::eventFilter(watched, event);
}

#include "ui/widgets/FrameCentring.h"

#include <QEvent>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace {

const QScreen* ScreenOf(const QWidget* window)
{
    return window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
}

// The frame around the window, when Qt's figure for it is whole: none
// of it negative (read from a frame the window manager has not sized yet),
// and not none at all (read before the window was framed).
QMargins WholeFrame(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                           frame.bottom() - client.bottom());
    const bool negative = margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0;
    return negative ? QMargins() : margins;
}

}  // namespace

void FrameCentring::Centre(QWidget* window)
{
    auto* centring = window->findChild<FrameCentring*>(QString(), Qt::FindDirectChildrenOnly);
    if (centring == nullptr) {
        centring = new FrameCentring(window);
        window->installEventFilter(centring);
    }
    centring->Place();
}

QPoint FrameCentring::FrameTopLeft(const QRect& available, const QSize& frameSize)
{
    QRect frame(QPoint(0, 0), frameSize);
    frame.moveCenter(available.center());
    return frame.topLeft();
}

FrameCentring::FrameCentring(QWidget* window) : QObject(window), window_(window)
{
}

void FrameCentring::Place()
{
    const QScreen* screen = ScreenOf(window_);
    if (screen == nullptr) {
        return;
    }
    // A window's position is its frame's top left.
    const QPoint topLeft = FrameTopLeft(screen->availableGeometry(), window_->size().grownBy(frame_));
    window_->move(topLeft);
    awaitingFrame_ = frame_.isNull();
    placedAt_ = topLeft;
}

bool FrameCentring::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_) {
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::Hide) {
        awaitingFrame_ = false;
    } else if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        const QMargins frame = WholeFrame(window_);
        if (!frame.isNull()) {
            frame_ = frame;
            if (awaitingFrame_) {
                awaitingFrame_ = false;
                // Framed now: centred again with the frame, unless moved meanwhile.
                if (window_->frameGeometry().topLeft() == placedAt_ || window_->pos() == placedAt_ ||
                    window_->geometry().topLeft() == placedAt_) {
                    Place();
                }
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

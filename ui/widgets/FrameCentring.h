#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>

class QRect;
class QSize;
class QWidget;

// Centres a window on its screen with its frame (title bar and borders), as
// the desktop centres windows, each time it is about to show.
//
// The frame's size comes from the last whole margins Qt reported with a move
// or resize, never from what Qt holds when the window is placed: while a
// window manager lets a window go or frames it again, Qt may read the margins
// from a frame not yet sized (a frame of 1 x 1 pixel, or none) and keep them. Until
// a window has once been seen framed it is centred by its client area, and
// centred again when the frame arrives, unless it has been moved in between.
class FrameCentring : public QObject {
    Q_OBJECT
public:
    static void Centre(QWidget* window);

    // Where a window's frame of frameSize goes to be centred in available.
    static QPoint FrameTopLeft(const QRect& available, const QSize& frameSize);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FrameCentring(QWidget* window);

    void Place();

    QWidget* window_;
    // The frame as last seen whole around the window; none yet when null.
    QMargins frame_;
    // Placed by its client area, the frame not known yet: where it was put.
    bool awaitingFrame_ = false;
    QPoint placedAt_;
};

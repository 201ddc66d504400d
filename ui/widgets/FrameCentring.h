#pragma once

#include <QObject>
#include <QPoint>

class QRect;
class QSize;
class QWidget;

// Centres a window on its screen with its frame (title bar and borders), as
// the desktop centres windows. The frame is known only once the window
// manager has framed the window: until then the window is centred by its
// client area, and once the frame arrives it is centred again, unless it has
// been moved in between.
class FrameCentring : public QObject {
    Q_OBJECT
public:
    static void Centre(QWidget* window);

    // Where a window's frame of frameSize goes to be centred in available.
    static QPoint FrameTopLeft(const QRect& available, const QSize& frameSize);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FrameCentring(QWidget* window, QPoint placedAt);

    QWidget* window_;
    QPoint placedAt_;
};

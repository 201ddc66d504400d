#pragma once

#include <QMenu>

// A menu heard and driven from the keyboard: opened by a key, its first
// entry is current at once, so that a screen reader reads it; the arrow keys
// also stop on entries that are unavailable, which a reader then reads as
// such instead of passing over them in silence.
class KeyboardMenu : public QMenu {
    Q_OBJECT
public:
    explicit KeyboardMenu(QWidget* parent);

    // Shown at a point on the screen until an entry is chosen or the menu is
    // closed; byKey makes its first entry current.
    QAction* Exec(const QPoint& at, bool byKey);
};

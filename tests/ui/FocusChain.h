#pragma once

#include <QWidget>

// The widget that Tab moves to from w: the next one in the focus chain that
// takes focus by Tab, skipping labels, panels and scroll area viewports.
inline QWidget* NextTabStop(QWidget* w)
{
    for (QWidget* next = w->nextInFocusChain(); next != w; next = next->nextInFocusChain()) {
        if ((next->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && next->isEnabled() &&
            next->isVisibleTo(w->window())) {
            return next;
        }
    }
    return w;
}

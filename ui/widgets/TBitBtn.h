#pragma once

#include <QPushButton>

// A push button with a picture beside its caption. Enter on a focused button
// presses it, as Space does.
class TBitBtn : public QPushButton {
    Q_OBJECT
public:
    TBitBtn(const char* name, const char* caption, const char* glyph, int glyphSize, const QRect& geometry,
            QWidget* parent);
};

#pragma once

#include <QLabel>

// A fixed label in the controls' font, its text at the top left of its box.
class TLabel : public QLabel {
    Q_OBJECT
public:
    TLabel(const char* name, const char* text, const QRect& geometry, QWidget* parent);
};

#pragma once

#include <QLineEdit>

class QRect;
class QWidget;

// A field for a whole number in a dialog's design: the system font,
// half-width digits whatever an input method sends, and, as the classic edit
// control does, the whole value selected when the keyboard brings the focus,
// so that typing replaces it.
class DigitField : public QLineEdit {
    Q_OBJECT
public:
    DigitField(const char* name, const QString& text, const QRect& geometry, QWidget* parent);

protected:
    void focusInEvent(QFocusEvent* event) override;
};

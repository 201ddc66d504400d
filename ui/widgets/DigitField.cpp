#include "ui/widgets/DigitField.h"

#include "ui/widgets/HalfWidthDigits.h"
#include "ui/widgets/UiFonts.h"

#include <QFocusEvent>
#include <QMetaObject>

DigitField::DigitField(const char* name, const QString& text, const QRect& geometry, QWidget* parent)
    : QLineEdit(text, parent)
{
    setObjectName(QString::fromLatin1(name));
    setGeometry(geometry);
    setFont(SystemFont());
    // Digits, half-width: a Japanese input method left on would otherwise
    // type full-width ones, which the checks refuse. Not every input method
    // heeds the hints, so full-width ones that still come are made half-width
    // in the field itself.
    setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhPreferLatin | Qt::ImhNoPredictiveText);
    setValidator(new HalfWidthDigits(this));
}

void DigitField::focusInEvent(QFocusEvent* event)
{
    // Qt selects at once for Tab, before the focus is told to assistive
    // technology: the caret an empty field then reports comes first, and
    // Orca, taking it for the focus, drops the focus itself and says
    // nothing. The selection below, queued, comes after it.
    QFocusEvent unselecting(event->type(),
                            event->reason() == Qt::MouseFocusReason ? Qt::MouseFocusReason : Qt::OtherFocusReason);
    QLineEdit::focusInEvent(&unselecting);
    // A later focus-out of a hidden dialog may drop a selection made before
    // its window was active: queued as well.
    if (event->reason() != Qt::MouseFocusReason) {
        QMetaObject::invokeMethod(this, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
}

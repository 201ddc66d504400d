#include "ui/widgets/TStatusNotice.h"

TStatusNotice::TStatusNotice(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StatusNotice"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 1, 1);
    hide();
}

void TStatusNotice::Say(const QString& message)
{
    // Named while hidden, so the one event a reader acts on is the showing.
    hide();
    setAccessibleName(message);
    show();
}

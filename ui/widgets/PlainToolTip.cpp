#include "ui/widgets/PlainToolTip.h"

QString PlainToolTip(const QString& text)
{
    if (text.isEmpty()) {
        return text;  // no tool tip at all
    }
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

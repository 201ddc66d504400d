/*
 * Escapes the text inside rich text, so lines break only at its own newlines.
 */
#include "ui/PlainToolTip.h"

QString PlainToolTip(const QString& text)
{
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

#include "ui/ToolTipText.h"

QString ToolTipText(const QString& plain)
{
    if (plain.isEmpty()) {
        return plain;
    }
    // white-space:pre keeps runs of blanks, which names may have.
    return QStringLiteral("<p style='white-space:pre'>") + plain.toHtmlEscaped() + QStringLiteral("</p>");
}

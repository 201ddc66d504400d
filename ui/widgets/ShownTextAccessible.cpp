/*
 * Answers assistive technology's questions about a widget's text from the one string a subclass
 * returns in ShownText(). text() and characterCount() each ask for it afresh, and attributes()
 * takes its run's end from characterCount(), so no copy is kept here that could go stale. Calls
 * that would select, move the cursor or scroll do nothing.
 */
#include "ui/widgets/ShownTextAccessible.h"

#include <QRect>

ShownTextAccessible::ShownTextAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role)
{
}

void* ShownTextAccessible::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::TextInterface) {
        // The cast must happen here: the text interface is a second base, and a void* can't be
        // adjusted to it later.
        return static_cast<QAccessibleTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(t);
}

void ShownTextAccessible::selection(int /*selectionIndex*/, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

int ShownTextAccessible::selectionCount() const
{
    return 0;
}

void ShownTextAccessible::addSelection(int /*startOffset*/, int /*endOffset*/)
{
}

void ShownTextAccessible::removeSelection(int /*selectionIndex*/)
{
}

void ShownTextAccessible::setSelection(int /*selectionIndex*/, int /*startOffset*/, int /*endOffset*/)
{
}

int ShownTextAccessible::cursorPosition() const
{
    return 0;
}

void ShownTextAccessible::setCursorPosition(int /*position*/)
{
}

QString ShownTextAccessible::text(int startOffset, int endOffset) const
{
    const QString shown = ShownText();
    // -1 means up to the end. With "2026", (1, -1) gives "026", (2, 9) gives "26" as mid() stops
    // at the end, and (5, 5) gives nothing.
    if (endOffset == -1) {
        endOffset = int(shown.size());
    }
    if (startOffset < 0 || endOffset < startOffset || startOffset > shown.size()) {
        return {};
    }
    return shown.mid(startOffset, endOffset - startOffset);
}

int ShownTextAccessible::characterCount() const
{
    return int(ShownText().size());
}

QRect ShownTextAccessible::characterRect(int /*offset*/) const
{
    return {};
}

int ShownTextAccessible::offsetAtPoint(const QPoint& /*point*/) const
{
    return -1;
}

void ShownTextAccessible::scrollToSubstring(int /*startIndex*/, int /*endIndex*/)
{
}

QString ShownTextAccessible::attributes(int /*offset*/, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

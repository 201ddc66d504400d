/*
 * Answers assistive technology's queries about a QLineEdit and carries out its edits, working
 * directly on the widget and keeping no copy of the text. Reads of the value and of character
 * positions go through ShownText, which is empty unless the echo mode is Normal. Deleting and
 * inserting both end in replaceText, while setText replaces the whole value after asking the
 * validator.
 */
#include "ui/widgets/LineEditAccessible.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QValidator>

LineEditAccessible::LineEditAccessible(QLineEdit* lineEdit) : ShownTextAccessible(lineEdit, QAccessible::EditableText)
{
    // Objects connected to these signals are reported as controlled by the field.
    addControllingSignal(QStringLiteral("textChanged(const QString&)"));
    addControllingSignal(QStringLiteral("returnPressed()"));
}

QLineEdit* LineEditAccessible::LineEdit() const
{
    // The cast holds because the constructor accepts nothing but a QLineEdit.
    return static_cast<QLineEdit*>(widget());
}

QString LineEditAccessible::ShownText() const
{
    return LineEdit()->echoMode() == QLineEdit::Normal ? LineEdit()->text() : QString();
}

void* LineEditAccessible::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::EditableTextInterface) {
        // With several base classes the cast may shift the pointer, so it must come before the
        // conversion to void*.
        return static_cast<QAccessibleEditableTextInterface*>(this);
    }
    return ShownTextAccessible::interface_cast(t);
}

QString LineEditAccessible::text(QAccessible::Text t) const
{
    QString text;
    if (t == QAccessible::Value) {
        text = ShownText();
    } else if (t == QAccessible::Help) {
        text = LineEdit()->toolTip();
    }
    // Falls back to Qt's own answer, for instance for Help when there is no tool tip; a
    // description still empty after that becomes the placeholder.
    if (text.isEmpty()) {
        text = QAccessibleWidget::text(t);
    }
    if (text.isEmpty() && t == QAccessible::Description) {
        text = LineEdit()->placeholderText();
    }
    return text;
}

void LineEditAccessible::setText(QAccessible::Text t, const QString& text)
{
    if (t != QAccessible::Value) {
        QAccessibleWidget::setText(t, text);
        return;
    }
    // A copy, because validate may rewrite it: with HalfWidthDigits, "１２" is set as "12".
    QString value = text;
    // As typed: the field's validator has its say.
    if (const QValidator* validator = LineEdit()->validator()) {
        int position = 0;
        // Only Invalid refuses the text; an Intermediate value is set, as a half-typed one would
        // be.
        if (validator->validate(value, position) == QValidator::Invalid) {
            return;
        }
    }
    LineEdit()->setText(value);
}

QAccessible::State LineEditAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = !LineEdit()->isReadOnly();
    state.readOnly = LineEdit()->isReadOnly();
    state.selectableText = true;
    // The same test as in ShownText, so NoEcho and PasswordEchoOnEdit count as password fields
    // too.
    state.passwordEdit = LineEdit()->echoMode() != QLineEdit::Normal;
    return state;
}

void LineEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
    // A line edit has at most one selection, index 0; any other index gives the empty range 0 to
    // 0.
    if (selectionIndex != 0 || !LineEdit()->hasSelectedText()) {
        return;
    }
    *startOffset = LineEdit()->selectionStart();
    *endOffset = LineEdit()->selectionEnd();
}

int LineEditAccessible::selectionCount() const
{
    return LineEdit()->hasSelectedText() ? 1 : 0;
}

void LineEditAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void LineEditAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0) {
        LineEdit()->deselect();
    }
}

void LineEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0) {
        // Qt wants a start and a length: offsets 2 to 5 become start 2, length 3.
        LineEdit()->setSelection(startOffset, endOffset - startOffset);
    }
}

int LineEditAccessible::cursorPosition() const
{
    return LineEdit()->cursorPosition();
}

void LineEditAccessible::setCursorPosition(int position)
{
    LineEdit()->setCursorPosition(position);
}

QRect LineEditAccessible::characterRect(int offset) const
{
    const QString shown = ShownText();
    // Hidden text is empty here, so no offset of a password field gets a rectangle.
    if (offset < 0 || offset >= shown.size()) {
        return {};
    }
    // Where the cursor would stand before and after the character.
    QLineEdit* edit = LineEdit();
    const QRect cursor = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int here = edit->cursorPosition();
    const QFontMetrics metrics = edit->fontMetrics();
    // Measured from the cursor, whose rectangle already allows for scrolling and alignment. With
    // the cursor at 4 and offset 1, x moves left by the width of characters 1 to 3.
    const int x = cursor.center().x() + metrics.horizontalAdvance(shown.mid(0, offset)) -
                  metrics.horizontalAdvance(shown.mid(0, here));
    const QRect local(x, cursor.top(), metrics.horizontalAdvance(shown.mid(offset, 1)), cursor.height());
    return QRect(edit->mapToGlobal(local.topLeft()), local.size());
}

int LineEditAccessible::offsetAtPoint(const QPoint& point) const
{
    // The point comes in screen coordinates; the answer is the cursor position closest to it.
    return LineEdit()->cursorPositionAt(LineEdit()->mapFromGlobal(point));
}

void LineEditAccessible::scrollToSubstring(int startIndex, int /*endIndex*/)
{
    // Moving the cursor makes the field scroll to it; the end index plays no part.
    LineEdit()->setCursorPosition(startIndex);
}

void LineEditAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void LineEditAccessible::insertText(int offset, const QString& text)
{
    // Equal offsets replace nothing, so the text is purely inserted.
    replaceText(offset, offset, text);
}

void LineEditAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    if (LineEdit()->isReadOnly()) {
        return;
    }
    // Setting the whole text moves the cursor to the end and clears the undo history.
    LineEdit()->setText(LineEdit()->text().replace(startOffset, endOffset - startOffset, text));
}

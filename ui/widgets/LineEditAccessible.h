/*
 * Declares the bridge between a QLineEdit and assistive technology: the text interface comes
 * through ShownTextAccessible, the editing interface is added here, and interface_cast hands out
 * the latter.
 */
#pragma once

#include "ui/widgets/ShownTextAccessible.h"

class QLineEdit;

// A line edit as assistive technology sees it, Qt's own interface but for
// its text attributes (see ShownTextAccessible).
class LineEditAccessible : public ShownTextAccessible, public QAccessibleEditableTextInterface {
public:
    explicit LineEditAccessible(QLineEdit* lineEdit);

    using ShownTextAccessible::text;
    void* interface_cast(QAccessible::InterfaceType t) override;
    // This override would hide the base's other text overloads; the using-declaration above keeps
    // them callable.
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    QAccessible::State state() const override;

    // Offsets count UTF-16 units as QString does, and the end offset lies just past the last
    // selected one.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;

    // The first two call replaceText, so its read-only check covers all three.
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

protected:
    // Nothing of a password's.
    QString ShownText() const override;

private:
    // Const, yet returns a mutable widget, so that const queries and edits can share it.
    QLineEdit* LineEdit() const;
};

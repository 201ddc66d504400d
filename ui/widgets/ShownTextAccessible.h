#pragma once

#include <QAccessibleWidget>

// A widget as assistive technology sees it, whose text is the text it shows
// (ShownText). Read-only unless a subclass says otherwise: nothing selected,
// the cursor at the start. The text's attributes are one run over the whole
// text: Qt 6.4 answers an empty run at every offset, and Orca, joining the
// runs, reads every value one character short ("202" for 2026).
class ShownTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    ShownTextAccessible(QWidget* widget, QAccessible::Role role);

    using QAccessibleWidget::text;
    void* interface_cast(QAccessible::InterfaceType t) override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

protected:
    // What a reader may know of the widget's text.
    virtual QString ShownText() const = 0;
};

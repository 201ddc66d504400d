#pragma once

#include <QAccessibleWidget>

class QComboBox;

// A combo box as assistive technology sees it, named by its accessible name.
// Qt's own interface names a combo box by its current text on Linux and
// leaves the name to a label beside it, which the drive box has none of.
// The entry shown is its text: Orca reads a combo box's value only there.
class DriveComboAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit DriveComboAccessible(QComboBox* comboBox);

    void* interface_cast(QAccessible::InterfaceType t) override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

    // The current entry as read-only text, with nothing selected.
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

private:
    QComboBox* ComboBox() const;
};

#include "ui/browse/DriveComboAccessible.h"

#include <QAbstractItemView>
#include <QComboBox>

DriveComboAccessible::DriveComboAccessible(QComboBox* comboBox) : QAccessibleWidget(comboBox, QAccessible::ComboBox)
{
}

QComboBox* DriveComboAccessible::ComboBox() const
{
    return static_cast<QComboBox*>(widget());
}

QString DriveComboAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name:
        return ComboBox()->accessibleName().isEmpty() ? ComboBox()->currentText() : ComboBox()->accessibleName();
    case QAccessible::Value:
        return ComboBox()->currentText();
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessible::State DriveComboAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    state.expanded = ComboBox()->view()->isVisible();
    state.collapsed = !state.expanded;
    return state;
}

// The one child is the list of choices, as in Qt's own combo box interface.
int DriveComboAccessible::childCount() const
{
    return 1;
}

QAccessibleInterface* DriveComboAccessible::child(int index) const
{
    return index == 0 ? QAccessible::queryAccessibleInterface(ComboBox()->view()) : nullptr;
}

int DriveComboAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    return child != nullptr && child->object() == ComboBox()->view() ? 0 : -1;
}

QStringList DriveComboAccessible::actionNames() const
{
    return {showMenuAction(), pressAction()};
}

void DriveComboAccessible::doAction(const QString& actionName)
{
    if (actionName == showMenuAction() || actionName == pressAction()) {
        if (ComboBox()->view()->isVisible()) {
            ComboBox()->hidePopup();
        } else {
            ComboBox()->showPopup();
        }
    }
}

void* DriveComboAccessible::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::TextInterface) {
        return static_cast<QAccessibleTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(t);
}

void DriveComboAccessible::selection(int /*selectionIndex*/, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

int DriveComboAccessible::selectionCount() const
{
    return 0;
}

void DriveComboAccessible::addSelection(int /*startOffset*/, int /*endOffset*/)
{
}

void DriveComboAccessible::removeSelection(int /*selectionIndex*/)
{
}

void DriveComboAccessible::setSelection(int /*selectionIndex*/, int /*startOffset*/, int /*endOffset*/)
{
}

int DriveComboAccessible::cursorPosition() const
{
    return 0;
}

void DriveComboAccessible::setCursorPosition(int /*position*/)
{
}

QString DriveComboAccessible::text(int startOffset, int endOffset) const
{
    const QString shown = ComboBox()->currentText();
    if (endOffset == -1) {
        endOffset = int(shown.size());
    }
    if (startOffset < 0 || endOffset < startOffset || startOffset > shown.size()) {
        return {};
    }
    return shown.mid(startOffset, endOffset - startOffset);
}

int DriveComboAccessible::characterCount() const
{
    return int(ComboBox()->currentText().size());
}

QRect DriveComboAccessible::characterRect(int /*offset*/) const
{
    return {};
}

int DriveComboAccessible::offsetAtPoint(const QPoint& /*point*/) const
{
    return -1;
}

void DriveComboAccessible::scrollToSubstring(int /*startIndex*/, int /*endIndex*/)
{
}

QString DriveComboAccessible::attributes(int /*offset*/, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

/*
 * Answers assistive technology's queries from the live combo box, keeping no state of its own, so
 * name, value and expanded state are current at each call. The popup's view serves as the single
 * child, and its visibility decides both the reported state and what an action does.
 */
#include "ui/browse/DriveComboAccessible.h"

#include <QAbstractItemView>
#include <QComboBox>

DriveComboAccessible::DriveComboAccessible(QComboBox* comboBox) : ShownTextAccessible(comboBox, QAccessible::ComboBox)
{
}

QComboBox* DriveComboAccessible::ComboBox() const
{
    // The cast holds because the constructor accepts nothing but a QComboBox.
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
    // Compares the underlying objects, not the interfaces, and gives -1 for null or a foreign
    // child, matching child(), which knows index 0 alone.
    return child != nullptr && child->object() == ComboBox()->view() ? 0 : -1;
}

QStringList DriveComboAccessible::actionNames() const
{
    return {showMenuAction(), pressAction()};
}

void DriveComboAccessible::doAction(const QString& actionName)
{
    if (actionName == showMenuAction() || actionName == pressAction()) {
        // Both actions toggle the popup; other names are ignored.
        if (ComboBox()->view()->isVisible()) {
            ComboBox()->hidePopup();
        } else {
            ComboBox()->showPopup();
        }
    }
}

QString DriveComboAccessible::ShownText() const
{
    return ComboBox()->currentText();
}

#include "ui/widgets/TChoiceBox.h"

#include <QAbstractItemView>
#include <QAccessible>

TChoiceBox::TChoiceBox(const char* name, const QString& accessibleName, const QStringList& choices, QWidget* parent)
    : QComboBox(parent)
{
    setObjectName(QString::fromLatin1(name));
    setAccessibleName(accessibleName);
    view()->setAccessibleName(accessibleName);
    addItems(choices);
}

void TChoiceBox::keyPressEvent(QKeyEvent* event)
{
    // Qt 6.4 tells a change on the closed box in an event no screen reader
    // acts on: the choice now shown is told as the focused entry of the
    // box's list. In the open list the reader follows the highlight itself.
    const int before = currentIndex();
    QComboBox::keyPressEvent(event);
    if (!view()->isVisible() && currentIndex() != before && currentIndex() >= 0) {
        QAccessibleEvent shown(view(), QAccessible::Focus);
        shown.setChild(currentIndex());
        QAccessible::updateAccessibility(&shown);
    }
}

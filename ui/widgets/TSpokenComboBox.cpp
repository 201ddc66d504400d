#include "ui/widgets/TSpokenComboBox.h"

#include <QAbstractItemView>
#include <QAccessible>

void TSpokenComboBox::keyPressEvent(QKeyEvent* event)
{
    // Qt 6.4 tells a change on the closed box in an event no screen reader
    // acts on (it would need a selection interface Qt does not offer): the
    // choice now shown is told as the focused entry of the box's list. In the
    // open list the reader follows the highlight itself, so a choice made
    // there is not told twice.
    const int before = currentIndex();
    QComboBox::keyPressEvent(event);
    if (!view()->isVisible() && currentIndex() != before && currentIndex() >= 0) {
        QAccessibleEvent shown(view(), QAccessible::Focus);
        shown.setChild(currentIndex());
        QAccessible::updateAccessibility(&shown);
    }
}

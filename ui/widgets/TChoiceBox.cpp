/*
 * Fills a combo box with its choices and names it for assistive technology.
 */
#include "ui/widgets/TChoiceBox.h"

#include <QAbstractItemView>

TChoiceBox::TChoiceBox(const char* name, const QString& accessibleName, const QStringList& choices, QWidget* parent)
    : TSpokenComboBox(parent)
{
    setObjectName(QString::fromLatin1(name));
    setAccessibleName(accessibleName);
    // TSpokenComboBox sends its focus events from the list, so that carries the name too.
    view()->setAccessibleName(accessibleName);
    addItems(choices);
}

/*
 * Builds a window-role interface only for widgets of class TMainForm; null for others leaves them
 * to Qt's other factories.
 */
#include "ui/MainWindowAccessible.h"

#include <QAccessibleWidget>
#include <QWidget>

QAccessibleInterface* MainWindowAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("TMainForm") && object != nullptr && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    }
    return nullptr;
}

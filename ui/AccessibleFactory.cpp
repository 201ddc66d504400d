#include "ui/AccessibleFactory.h"

#include "ui/browse/DriveComboAccessible.h"
#include "ui/browse/TDriveComboBox.h"

#include <QAccessibleWidget>
#include <QFrame>

QAccessibleInterface* AccessibleFactory(const QString& className, QObject* object)
{
    if (object == nullptr || !object->isWidgetType()) {
        return nullptr;
    }
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("TMainForm")) {
        return new QAccessibleWidget(widget, QAccessible::Window);
    }
    // Panels and bevels only group and frame: panels, not windows.
    if (className == QLatin1String("TPanel") ||
        (className == QLatin1String("QFrame") && object->metaObject() == &QFrame::staticMetaObject)) {
        return new QAccessibleWidget(widget, QAccessible::Pane);
    }
    if (className == QLatin1String("TDriveComboBox")) {
        return new DriveComboAccessible(static_cast<TDriveComboBox*>(widget));
    }
    // The preview's line of counts is read as a status bar.
    if (className == QLatin1String("TSummaryLine")) {
        return new QAccessibleWidget(widget, QAccessible::StatusBar);
    }
    return nullptr;
}

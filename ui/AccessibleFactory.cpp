#include "ui/AccessibleFactory.h"

#include "ui/browse/DriveComboAccessible.h"
#include "ui/browse/FileListAccessible.h"
#include "ui/browse/TFileListBox.h"
#include "ui/widgets/LineEditAccessible.h"

#include <QAccessibleWidget>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>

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
    // The drive list and the other lists of fixed choices: named by their
    // names, read by the choice they show.
    if (className == QLatin1String("TDriveComboBox") || className == QLatin1String("TChoiceBox")) {
        return new DriveComboAccessible(static_cast<QComboBox*>(widget));
    }
    if (className == QLatin1String("TFileListBox")) {
        return new FileListAccessible(static_cast<TFileListBox*>(widget));
    }
    if (className == QLatin1String("QLineEdit")) {
        return new LineEditAccessible(static_cast<QLineEdit*>(widget));
    }
    // The status line reads as a status bar; its notice is what is spoken.
    if (className == QLatin1String("TStatusLine")) {
        return new QAccessibleWidget(widget, QAccessible::StatusBar);
    }
    if (className == QLatin1String("TStatusNotice")) {
        return new QAccessibleWidget(widget, QAccessible::Notification);
    }
    // The preview's line of counts is read as a status bar.
    if (className == QLatin1String("TSummaryLine")) {
        return new QAccessibleWidget(widget, QAccessible::StatusBar);
    }
    return nullptr;
}

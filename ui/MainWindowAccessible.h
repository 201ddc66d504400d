#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// Makes assistive technology see the main window as a window (a frame): a
// top-level QWidget is announced as a plain panel otherwise. For
// QAccessible::installFactory.
QAccessibleInterface* MainWindowAccessible(const QString& className, QObject* object);

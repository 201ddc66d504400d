#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// What assistive technology is told about the program's own widget classes,
// where Qt's defaults mislead: the main window, a top-level QWidget, would be
// a plain panel and its panels frames; the drive box would be named by the
// volume it shows; line edits would be read a character short; the file list
// would be walked row by row; the status line would be a plain label and
// never spoken. For QAccessible::installFactory.
QAccessibleInterface* AccessibleFactory(const QString& className, QObject* object);

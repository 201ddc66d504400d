#pragma once

class QDialog;
class QSize;
class QString;

// The program's dialogs: a title and a close button, no resizing, in the
// design's font at the design's client size.
namespace FixedDialog {
void Shape(QDialog* dialog, const QString& objectName, const QString& title, const QSize& clientSize);
}

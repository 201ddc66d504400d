/*
 * Gives a dialog its name, title, font, size and window flags in one call.
 */
#include "ui/widgets/FixedDialog.h"

#include "ui/widgets/UiFonts.h"

#include <QDialog>
#include <QSize>
#include <QString>

void FixedDialog::Shape(QDialog* dialog, const QString& objectName, const QString& title, const QSize& clientSize)
{
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    dialog->setFont(DesignFont());
    dialog->setFixedSize(clientSize);
    // Replaces the whole flag set, and Qt hides a window whose flags change: call before showing.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint);
}

/*
 * Sets up a push button from plain literals, the caption read as UTF-8.
 */
#include "ui/widgets/TBitBtn.h"

#include "ui/widgets/UiFonts.h"

#include <QIcon>

TBitBtn::TBitBtn(const char* name, const char* caption, const char* glyph, int glyphSize, const QRect& geometry,
                 QWidget* parent)
    : QPushButton(QIcon(QString::fromLatin1(glyph)), QString::fromUtf8(caption), parent)
{
    setObjectName(QString::fromLatin1(name));
    setGeometry(geometry);
    setFont(SystemFont());
    setIconSize(QSize(glyphSize, glyphSize));
    // Lets Enter press the button outside a QDialog too, where Qt leaves this off.
    setAutoDefault(true);
}

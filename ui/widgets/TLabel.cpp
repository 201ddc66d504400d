/*
 * Builds a label at a fixed place from a UTF-8 literal.
 */
#include "ui/widgets/TLabel.h"

#include "ui/widgets/UiFonts.h"

TLabel::TLabel(const char* name, const char* text, const QRect& geometry, QWidget* parent)
    : QLabel(QString::fromUtf8(text), parent)
{
    setObjectName(QString::fromLatin1(name));
    // Otherwise Qt would guess, and could take a text with tags as markup.
    setTextFormat(Qt::PlainText);
    setGeometry(geometry);
    setFont(SystemFont());
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

#include "ui/widgets/DisplayName.h"

QString DisplayName(std::string_view bytes)
{
    QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            c = QChar(QChar::ReplacementCharacter);
        }
    }
    return text;
}

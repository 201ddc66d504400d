/*
 * Registers fallback families for the two design fonts and builds both at one size; Qt uses a
 * substitute only where the named family is missing.
 */
#include "UiFonts.h"

#include <QStringList>

namespace {

constexpr int kDesignPixelSize = 12;

QFont FontAtDesignSize(const char* family)
{
    QFont font(QString::fromUtf8(family));
    // Set in pixels, not points, so the size does not vary with the screen's DPI.
    font.setPixelSize(kDesignPixelSize);
    return font;
}

}  // namespace

void InstallFontSubstitutes()
{
    const QStringList substitutes = {QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                                     QStringLiteral("Noto Sans CJK JP"), QStringLiteral("VL PGothic")};
    QFont::insertSubstitutions(QString::fromUtf8(kDesignFontFamily), substitutes);
    QFont::insertSubstitutions(QString::fromUtf8(kSystemFontFamily), substitutes);
}

QFont DesignFont()
{
    return FontAtDesignSize(kDesignFontFamily);
}

QFont SystemFont()
{
    return FontAtDesignSize(kSystemFontFamily);
}

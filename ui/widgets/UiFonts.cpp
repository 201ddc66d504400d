/*
 * Builds both fonts in one helper, so they differ only in the family asked for first.
 */
#include "ui/widgets/UiFonts.h"

#include <QStringList>

namespace {

constexpr int kDesignPixelSize = 12;

QFont FontAtDesignSize(const char* family)
{
    QFont font;
    font.setFamilies({QString::fromUtf8(family), QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                      QStringLiteral("Noto Sans CJK JP"), QStringLiteral("VL PGothic")});
    // TStatusLine reads pixelSize() back to try smaller sizes; it would be -1 for a size set in
    // points.
    font.setPixelSize(kDesignPixelSize);
    return font;
}

}  // namespace

QFont DesignFont()
{
    return FontAtDesignSize(kDesignFontFamily);
}

QFont SystemFont()
{
    return FontAtDesignSize(kSystemFontFamily);
}

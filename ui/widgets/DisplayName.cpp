/*
 * Turns raw name bytes into QString, after the core has marked or escaped them.
 */
#include "ui/widgets/DisplayName.h"

#include "core/names/OneLineName.h"

QString DisplayName(std::string_view bytes)
{
    return QString::fromStdString(OneLineName(bytes));
}

QString ExactName(std::string_view bytes)
{
    return QString::fromStdString(EscapedName(bytes));
}

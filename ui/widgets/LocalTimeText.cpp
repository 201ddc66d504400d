#include "ui/widgets/LocalTimeText.h"

#include "platform/LocalTime.h"

#include <cstdio>

QString LocalTimeText(std::int64_t seconds)
{
    const std::optional<DateTime> local = InstantToLocalCivil(seconds);
    if (!local) {
        return {};
    }
    // Room for every field at its widest, so that nothing is cut.
    char text[80];
    const int length = std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", local->year, local->month,
                                     local->day, local->hour, local->minute, local->second);
    return length > 0 ? QString::fromLatin1(text, length) : QString();
}

#pragma once

#include <QString>

#include <cstdint>

// "yyyy/mm/dd hh:nn:ss" in local time, as the date dialog writes it and
// converted as every other local time of the program; empty where the
// instant has no local time.
QString LocalTimeText(std::int64_t seconds);

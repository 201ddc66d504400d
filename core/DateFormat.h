#pragma once

#include "core/DateTime.h"

#include <string>
#include <string_view>

// Formats one part of a date-time value for the dialog's fields:
// "yyyy" four-digit year, "mm" month, "dd" day, "hh" hour (00..23),
// "nn" minute, "ss" second, each two digits with a leading zero.
// Any other format gives an empty text.
std::string FormatDateTimePart(std::string_view format, const DateTime& value);

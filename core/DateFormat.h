#pragma once

#include "core/DateDialog.h"
#include "core/DateTime.h"

#include <string>

// One field of a date-time value as the dialog shows it: the year with four
// digits, every other field with two, each with leading zeros.
std::string FormatDateField(DateField field, const DateTime& value);

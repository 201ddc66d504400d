#pragma once

#include "core/dates/DateDialog.h"
#include "core/dates/DateTime.h"

#include <string>

// One field of a date-time value as the dialog shows it: the year with four
// digits, every other field with two, each with leading zeros.
std::string FormatDateField(DateField field, const DateTime& value);

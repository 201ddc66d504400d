#pragma once

#include <string_view>

// Checks of the date and time the user typed: valid, or the first test that
// failed, numbered as the tests run.
enum class EntryCheck {
    Valid = 0,
    NoSeparator = 1,
    NoSecondSeparator = 2,
    FirstPartNotInteger = 3,
    SecondPartNotInteger = 4,
    RestNotInteger = 5,
    NotARealDateOrTime = 6,
};

// currentYear places two-digit years in its century.
EntryCheck CheckDateText(std::string_view text, int currentYear);
EntryCheck CheckTimeText(std::string_view text);

#pragma once

#include <string>

// Checks of the date and time the user typed. 0 means valid; otherwise the
// number of the first test that failed:
//   1 no separator, 2 no second separator, 3..5 the first, second or rest part
//   is not an integer, 6 the whole text is not a real date (time).
// currentYear places two-digit years in its century.
int CheckDateText(std::string text, int currentYear);
int CheckTimeText(std::string text);

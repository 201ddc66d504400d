#pragma once

#include <string_view>

// The order in which the browser lists names: ASCII letters compare without
// regard to case, everything else by its bytes; names equal but for case
// keep a stable order by their bytes.
bool NameLess(std::string_view a, std::string_view b);

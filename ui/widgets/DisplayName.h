#pragma once

#include <QString>

#include <string_view>

// A file name as shown on screen: bytes that are not UTF-8 become U+FFFD, and
// control characters (a newline in a name, say) become U+FFFD too, so every
// name stays on one line. The name itself is never changed.
QString DisplayName(std::string_view bytes);

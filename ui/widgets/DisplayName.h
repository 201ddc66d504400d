#pragma once

#include <QString>

#include <string_view>

// A file name as shown on screen: on one line and in its own order. Bytes
// that are not UTF-8 and characters that break a line or reorder the text
// around it (line breaks, controls, direction overrides) show as U+FFFD, the
// same in every list, label and message. The name itself is never changed.
QString DisplayName(std::string_view bytes);

// The exact name for a tool tip, still on one line: what DisplayName marks
// is written out as \xHH or \uHHHH.
QString ExactName(std::string_view bytes);

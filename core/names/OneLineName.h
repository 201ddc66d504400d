#pragma once

#include <string>
#include <string_view>

// How a file name from the file system is shown among other text. A name is
// any bytes but '/' and NUL: it may hold bytes that are not UTF-8, line
// breaks (LF, CR, U+2028, U+2029, NEL), other control characters, and
// direction controls that would show "c<U+202E>txt.exe" as "cexe.txt".

// The name on one line and in its own order: each byte that is not UTF-8 and
// each such character becomes U+FFFD. The result is UTF-8.
std::string OneLineName(std::string_view bytes);

// The exact name, still on one line and in order: each byte that is not UTF-8
// written as \xHH and each such character as \uHHHH, for a tool tip that
// tells what the marks stand for.
std::string EscapedName(std::string_view bytes);

// True for a character that breaks a line or changes the order of the text
// around it: C0 and C1 controls, DEL, U+2028, U+2029 and the bidirectional
// marks, embeddings, overrides and isolates.
bool BreaksOrReordersText(char32_t c);

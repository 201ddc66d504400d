#pragma once

// ASCII letters to lower case; every other byte, UTF-8 included, unchanged.
// Masks and the name order both ignore case this way, as the classic file
// dialogs did.
inline char FoldAsciiCase(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

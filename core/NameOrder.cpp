/*
 * Compares case-folded bytes first, then length, then raw bytes, so only identical names tie.
 */
#include "NameOrder.h"

namespace {

unsigned char Folded(char c)
{
    // Unsigned, so bytes from 0x80 up sort after ASCII even where char is signed.
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

}  // namespace

bool NameLess(std::string_view a, std::string_view b)
{
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char x = Folded(a[i]);
        const unsigned char y = Folded(b[i]);
        if (x != y) {
            return x < y;
        }
    }
    if (a.size() != b.size()) {
        return a.size() < b.size();
    }
    // Reached only by names differing at most in case: "A" (65) goes before "a" (97).
    return a < b;
}

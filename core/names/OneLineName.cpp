#include "core/names/OneLineName.h"

#include <cstdio>

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
// Stands for a byte that is not UTF-8 where a character is expected.
constexpr char32_t kNotUtf8 = 0xFFFFFFFF;

// The length of the well-formed UTF-8 sequence at the start of text and its
// character; 0 when the first byte starts none (overlong forms, surrogates
// and values above U+10FFFF are not UTF-8).
std::size_t DecodeOne(std::string_view text, char32_t& c)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        c = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        c = (c << 6) | (byte(i) & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return 0;
    }
    return length;
}

// Walks the name: plain stretches are copied, and mark(text) is appended for
// each byte that is not UTF-8 (a one-byte view) and each character that
// breaks or reorders text (its whole sequence).
template <class Mark> std::string Rewrite(std::string_view bytes, Mark mark)
{
    std::string shown;
    shown.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        char32_t c = 0;
        const std::size_t length = DecodeOne(bytes.substr(i), c);
        if (length == 0) {
            mark(shown, bytes.substr(i, 1), kNotUtf8);
            ++i;
            continue;
        }
        if (BreaksOrReordersText(c)) {
            mark(shown, bytes.substr(i, length), c);
        } else {
            shown.append(bytes.substr(i, length));
        }
        i += length;
    }
    return shown;
}

bool IsPlainAscii(std::string_view bytes)
{
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (c < 0x20 || c >= 0x7F) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool BreaksOrReordersText(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::string OneLineName(std::string_view bytes)
{
    if (IsPlainAscii(bytes)) {
        return std::string(bytes);
    }
    return Rewrite(bytes, [](std::string& shown, std::string_view, char32_t) { shown.append(kReplacement); });
}

std::string EscapedName(std::string_view bytes)
{
    if (IsPlainAscii(bytes)) {
        return std::string(bytes);
    }
    return Rewrite(bytes, [](std::string& shown, std::string_view original, char32_t c) {
        char escape[16];
        if (c == kNotUtf8) {
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(original[0]));
        } else {
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
        }
        shown.append(escape);
    });
}

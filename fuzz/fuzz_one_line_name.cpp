// A name as shown is valid UTF-8 on one line in its own order, whatever the
// bytes: checked with a decoder of its own and the Unicode list of controls,
// line separators and bidirectional formatting characters.
#include "core/names/OneLineName.h"
#include "fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The code points of well-formed UTF-8 (RFC 3629); nothing when malformed.
std::optional<std::vector<char32_t>> Decode(std::string_view text)
{
    std::vector<char32_t> points;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        int length = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + std::size_t(length) > text.size()) {
            return std::nullopt;
        }
        char32_t c = length == 1 ? b0 : b0 & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto b = static_cast<unsigned char>(text[i + std::size_t(k)]);
            if ((b & 0xC0) != 0x80) {
                return std::nullopt;
            }
            c = (c << 6) | (b & 0x3F);
        }
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            return std::nullopt;
        }
        points.push_back(c);
        i += std::size_t(length);
    }
    return points;
}

// Cc (C0, DEL, C1), Zl, Zp and Bidi_Control.
bool BreaksOrReorders(char32_t c)
{
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0x061C || c == 0x200E ||
           c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool IsOneLineInOrder(std::string_view text)
{
    const auto points = Decode(text);
    if (!points) {
        return false;
    }
    for (const char32_t c : *points) {
        if (BreaksOrReorders(c)) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    const std::string shown = OneLineName(name);
    FUZZ_CHECK(IsOneLineInOrder(shown));
    FUZZ_CHECK(OneLineName(shown) == shown);
    // A name with nothing to mark is shown as it is.
    if (IsOneLineInOrder(name)) {
        FUZZ_CHECK(shown == name);
        FUZZ_CHECK(EscapedName(name) == name);
    }
    const std::string escaped = EscapedName(name);
    FUZZ_CHECK(IsOneLineInOrder(escaped));
    FUZZ_CHECK(escaped.size() >= name.size());
    return 0;
}

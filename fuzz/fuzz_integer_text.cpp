// The integer conversion agrees with an independent reading built on
// std::from_chars.
#include "core/dates/IntegerText.h"
#include "fuzz/FuzzCheck.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace {

// Reads a signed 32-bit integer a second way, for the target below to compare with
// ParseIntegerText. Leading spaces are skipped, then "$" starts hexadecimal digits, or an optional
// sign starts decimal ones. Other text gives nothing, and both readings must agree on that too.
std::optional<std::int32_t> Reference(std::string_view text)
{
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    if (!text.empty() && text.front() == '$') {
        text.remove_prefix(1);
        // With only digits let through, from_chars can fail only on a number too large for 64
        // bits.
        if (text.empty() || text.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos) {
            return std::nullopt;
        }
        std::uint64_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
        if (error != std::errc() || end != text.data() + text.size() || value > 0xFFFFFFFFu) {
            return std::nullopt;
        }
        // Hexadecimal gives the bit pattern, not a magnitude: $FFFFFFFF becomes -1.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, 10);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    // The negative side reaches one further: -2147483648 is accepted, 2147483648 is not.
    if (magnitude > (negative ? 2147483648ULL : 2147483647ULL)) {
        return std::nullopt;
    }
    // Negated in 64 bits, because 2147483648 does not fit 32 signed bits before its sign is
    // applied.
    const std::int64_t value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(ParseIntegerText(text) == Reference(text));
    return 0;
}

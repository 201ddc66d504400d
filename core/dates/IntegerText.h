#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Integer conversion of a text as the entry checks define it: optional leading
// spaces, then either an optional sign and decimal digits within a signed
// 32-bit value, or "$" and hexadecimal digits within 32 bits. Nothing may follow.
std::optional<std::int32_t> ParseIntegerText(std::string_view text);

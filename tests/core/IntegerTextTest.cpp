/*
 * Checks the reading of signed 32-bit integers from decimal text or from hexadecimal text after a
 * dollar sign, with an empty optional for everything else.
 */
#include "core/dates/IntegerText.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(ParseIntegerText, AcceptsDecimalAndHexadecimalWithinLimits)
{
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    };
    // Hexadecimal covers the full 32 bits and is taken as two's complement, so $FFFFFFFF is -1,
    // while decimal 2147483648 is already too large. Spaces may lead but not follow.
    const Case cases[] = {
        {"0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"+12", 12},
        {"-0", 0},
        {"$FFFFFFFF", -1},
        {"$7fffffff", 2147483647},
        {"$0000000000ff", 255},  // leading zeros do not count against the limit
        {"$100000000", std::nullopt},
        {"$", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"  42", 42},
        {"42 ", std::nullopt},
        {"4 2", std::nullopt},
        {"- 1", std::nullopt},
        {"+-1", std::nullopt},
        {"-$10", std::nullopt},
        {"$G", std::nullopt},
        {"0x10", std::nullopt},
        {"\t1", std::nullopt},
        {"1e3", std::nullopt},
    };
    for (const auto& c : cases) {
        // Comparing the optionals checks acceptance and value in one step.
        EXPECT_EQ(ParseIntegerText(c.text), c.value) << '"' << c.text << '"';
    }
}

}  // namespace

/*
 * Checks a list of names kept as raw bytes, so a name may be empty, hold a NUL or not be UTF-8.
 * Names go in through Add or a braced list and come back by index, by iteration or through
 * ToStrings. Bytes and Ends expose the storage, so removal can be seen to give bytes back.
 */
#include "core/names/NameList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(NameList, KeepsRawBytesInOrder)
{
    // The length is passed because a bare literal would be read up to its first NUL, leaving "a".
    const std::string withNul("a\0b", 3);
    const std::string notUtf8WithNul("\x93\xfa\0b", 4);
    NameList names;
    EXPECT_TRUE(names.Empty());
    for (const std::string& name : {std::string("alpha"), std::string("\x93\xfa\x95\x74"), withNul, std::string(),
                                    notUtf8WithNul, std::string(255, 'n'), std::string("z")}) {
        EXPECT_TRUE(names.Add(name));
    }
    ASSERT_EQ(names.Size(), 7u);
    EXPECT_EQ(names[0], "alpha");
    EXPECT_EQ(names[1], "\x93\xfa\x95\x74");
    EXPECT_EQ(names[2], withNul);
    EXPECT_EQ(names[3], "");
    EXPECT_EQ(names[4], notUtf8WithNul);
    EXPECT_EQ(names[5], std::string(255, 'n'));
    EXPECT_EQ(names[6], "z");
    // Bytes and one offset a name: no other storage.
    EXPECT_EQ(names.Bytes().size(), 5 + 4 + 3 + 0 + 4 + 255 + 1u);
    EXPECT_EQ(names.Ends().size(), 7u);
}

TEST(NameList, RemovesInPlaceKeepingTheOrder)
{
    struct Case {
        std::vector<std::string> names;
        std::string removed;  // names holding this letter go
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {{"ax", "b", "cx", "d", "ex"}, "x", {"b", "d"}},
        {{"x1", "x2"}, "x", {}},
        {{"a", "b"}, "x", {"a", "b"}},
        {{}, "x", {}},
        {{"long-name-x", "s", "another-long-one", "x"}, "x", {"s", "another-long-one"}},
    };
    for (const Case& c : cases) {
        NameList names;
        for (const std::string& name : c.names) {
            names.Add(name);
        }
        names.RemoveIf([&](std::string_view name) { return name.find(c.removed) != std::string_view::npos; });
        EXPECT_EQ(names.ToStrings(), c.kept);
        // The kept names alone must account for the storage: 2 bytes for "b" and "d" in the first
        // case, down from 8.
        std::size_t bytes = 0;
        for (const std::string& name : c.kept) {
            bytes += name.size();
        }
        EXPECT_EQ(names.Bytes().size(), bytes);
    }
}

TEST(NameList, PermutesByIndex)
{
    const NameList names = {"zero", "one", "two"};
    // Each index says which old name comes next: 2, 0, 1 gives two, zero, one. Read the other way
    // round, it would give one, two, zero.
    EXPECT_EQ(names.Permuted({2, 0, 1}).ToStrings(), (std::vector<std::string>{"two", "zero", "one"}));
    std::vector<std::string> walked;
    for (const std::string_view name : names) {
        walked.emplace_back(name);
    }
    EXPECT_EQ(walked, names.ToStrings());
}

}  // namespace

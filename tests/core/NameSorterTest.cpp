#include "core/names/NameSorter.h"

#include "core/names/AsciiCase.h"
#include "core/names/NameList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The browser's order spelled out character by character, as the reference
// the keyed sort must agree with.
bool NameLess(const std::string& a, const std::string& b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(FoldAsciiCase(a[i]));
        const auto y = static_cast<unsigned char>(FoldAsciiCase(b[i]));
        if (x != y) {
            return x < y;
        }
    }
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

TEST(NameOrder, SortsWithoutRegardToAsciiCase)
{
    NameList names = {"b.txt", "A.txt", "a.txt", "C", "_x", "10", "9", "日本", "B.txt"};
    SortNames(names);
    const std::vector<std::string> expected = {"10", "9", "_x", "A.txt", "a.txt", "B.txt", "b.txt", "C", "日本"};
    EXPECT_EQ(names.ToStrings(), expected);
}

TEST(NameSorter, AgreesWithNameLess)
{
    // Integers packed from the folded names decide most comparisons, taken
    // past the bytes all names share; ties go byte by byte. With and without
    // upper-case letters, with and without a long shared start, the order
    // must be the reference order.
    for (const bool withUpperCase : {true, false}) {
        for (const std::string shared : {"", "a shared start, longer than eight bytes/"}) {
            std::vector<std::string> expected;
            NameList names;
            const char alphabet[] = {'a', withUpperCase ? 'B' : 'c', 'b', withUpperCase ? 'A' : 'd', '_', '0', '\xe6',
                                     '.'};
            for (int i = 0; i < 4096; ++i) {
                std::string name = shared;
                for (int n = i; n > 0; n /= 8) {
                    name.push_back(alphabet[n % 8]);
                }
                names.Add(name);
                expected.push_back(name);
            }
            std::stable_sort(expected.begin(), expected.end(), NameLess);
            SortNames(names);
            EXPECT_EQ(names.ToStrings(), expected) << "with upper case: " << withUpperCase << ", shared: " << shared;
        }
    }
}

}  // namespace

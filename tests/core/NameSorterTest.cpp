#include "core/NameSorter.h"

#include "core/AsciiCase.h"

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
    std::vector<std::string> names = {"b.txt", "A.txt", "a.txt", "C", "_x", "10", "9", "日本", "B.txt"};
    SortNames(names);
    const std::vector<std::string> expected = {"10", "9", "_x", "A.txt", "a.txt", "B.txt", "b.txt", "C", "日本"};
    EXPECT_EQ(names, expected);
}

TEST(NameSorter, AgreesWithNameLess)
{
    std::vector<std::string> names;
    const char alphabet[] = {'a', 'B', 'b', 'A', '_', '0', '\xe6', '.'};
    for (int i = 0; i < 4096; ++i) {
        std::string name;
        for (int n = i; n > 0; n /= 8) {
            name.push_back(alphabet[n % 8]);
        }
        names.push_back(name);
    }
    std::vector<std::string> expected = names;
    std::stable_sort(expected.begin(), expected.end(), NameLess);
    SortNames(names);
    EXPECT_EQ(names, expected);
}

}  // namespace

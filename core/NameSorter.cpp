#include "core/NameSorter.h"

#include "core/AsciiCase.h"

#include <algorithm>
#include <cstdint>

namespace {

std::string FoldedKey(const std::string& name)
{
    std::string key = name;
    for (char& c : key) {
        c = FoldAsciiCase(c);
    }
    return key;
}

}  // namespace

void SortNames(std::vector<std::string>& names)
{
    std::vector<std::string> keys;
    keys.reserve(names.size());
    for (const auto& name : names) {
        keys.push_back(FoldedKey(name));
    }
    std::vector<std::uint32_t> order(names.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    // Names equal but for case keep a stable order by their raw bytes.
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const int byKey = keys[a].compare(keys[b]);
        return byKey != 0 ? byKey < 0 : names[a] < names[b];
    });
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (const std::uint32_t index : order) {
        sorted.push_back(std::move(names[index]));
    }
    names = std::move(sorted);
}

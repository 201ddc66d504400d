#include "core/NameSorter.h"

#include "core/AsciiCase.h"

#include <algorithm>
#include <numeric>

namespace {

bool HasUpperCaseAscii(const std::string& bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

}  // namespace

void SortNames(NameList& names)
{
    std::vector<std::uint32_t> order(names.Size());
    std::iota(order.begin(), order.end(), 0U);
    if (!HasUpperCaseAscii(names.Bytes())) {
        std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return names[a] < names[b]; });
    } else {
        // The folded keys share the names' offsets, so one more buffer of the
        // same size is all the sort needs; it is gone before the names are moved.
        std::string folded = names.Bytes();
        std::transform(folded.begin(), folded.end(), folded.begin(), FoldAsciiCase);
        const std::vector<std::uint32_t>& ends = names.Ends();
        auto key = [&](std::uint32_t i) {
            const std::uint32_t begin = i == 0 ? 0 : ends[i - 1];
            return std::string_view(folded.data() + begin, ends[i] - begin);
        };
        std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            const int byKey = key(a).compare(key(b));
            return byKey != 0 ? byKey < 0 : names[a] < names[b];
        });
    }
    names = names.Permuted(order);
}

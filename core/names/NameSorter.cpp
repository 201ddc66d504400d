#include "core/names/NameSorter.h"

#include "core/names/AsciiCase.h"

#include <algorithm>
#include <cstdint>

namespace {

unsigned char Folded(char c)
{
    return static_cast<unsigned char>(FoldAsciiCase(c));
}

// Compares the case-folded bytes of a and b from offset on; both are at least that long.
int CompareFolded(std::string_view a, std::string_view b, std::size_t offset)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = offset; i < common; ++i) {
        if (Folded(a[i]) != Folded(b[i])) {
            return Folded(a[i]) < Folded(b[i]) ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Eight case-folded name bytes from offset, first byte highest, zeros past
// the end: two of these compare as the bytes they hold would.
std::uint64_t Packed(std::string_view name, std::size_t offset)
{
    std::uint64_t packed = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        const std::size_t at = offset + i;
        packed = (packed << 8) | (at < name.size() ? Folded(name[at]) : 0U);
    }
    return packed;
}

struct Entry {
    std::uint64_t packed;
    std::uint32_t index;
};

}  // namespace

void SortNames(NameList& names)
{
    const std::uint32_t count = static_cast<std::uint32_t>(names.Size());
    std::vector<std::uint32_t> order;
    {
        // Bytes every name starts with decide nothing: the packed bytes start
        // after them, so that most comparisons are one integer compare even
        // among names that differ late ("file-000123.txt", "file-000124.txt").
        std::size_t shared = count == 0 ? 0 : names[0].size();
        for (std::uint32_t i = 1; i < count && shared > 0; ++i) {
            const std::string_view name = names[i];
            std::size_t same = 0;
            while (same < shared && same < name.size() && Folded(name[same]) == Folded(names[0][same])) {
                ++same;
            }
            shared = same;
        }
        std::vector<Entry> entries(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            entries[i] = {Packed(names[i], shared), i};
        }
        std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
            if (a.packed != b.packed) {
                return a.packed < b.packed;
            }
            const int byKey = CompareFolded(names[a.index], names[b.index], shared);
            return byKey != 0 ? byKey < 0 : names[a.index] < names[b.index];
        });
        order.reserve(count);
        for (const Entry& entry : entries) {
            order.push_back(entry.index);
        }
    }
    names = names.Permuted(order);
}

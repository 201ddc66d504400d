#include "core/NameSorter.h"

#include "core/AsciiCase.h"

#include <algorithm>
#include <cstdint>

namespace {

bool HasUpperCaseAscii(const std::string& bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// A name's sort key: its case-folded bytes, or the name itself.
class Keys {
public:
    Keys(const NameList& names, const std::string& bytes) : ends_(names.Ends()), bytes_(bytes) {}
    std::string_view operator[](std::uint32_t i) const
    {
        const std::uint32_t begin = i == 0 ? 0 : ends_[i - 1];
        return {bytes_.data() + begin, ends_[i] - begin};
    }

private:
    const std::vector<std::uint32_t>& ends_;
    const std::string& bytes_;
};

// Eight key bytes from offset, first byte highest, zeros past the end: two
// of these compare as the bytes they hold would.
std::uint64_t Packed(std::string_view key, std::size_t offset)
{
    std::uint64_t packed = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        const std::size_t at = offset + i;
        packed = (packed << 8) | (at < key.size() ? static_cast<unsigned char>(key[at]) : 0U);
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
    const std::size_t count = names.Size();
    std::vector<std::uint32_t> order;
    {
        std::string folded;
        if (HasUpperCaseAscii(names.Bytes())) {
            folded = names.Bytes();
            std::transform(folded.begin(), folded.end(), folded.begin(), FoldAsciiCase);
        }
        const Keys keys(names, folded.empty() ? names.Bytes() : folded);

        // Bytes every key starts with decide nothing: the packed bytes start
        // after them, so that most comparisons are one integer compare
        // ("file-000123.txt", "file-000124.txt" differ late).
        std::size_t common = count == 0 ? 0 : keys[0].size();
        for (std::uint32_t i = 1; i < count && common > 0; ++i) {
            const std::string_view key = keys[i];
            const std::string_view first = keys[0].substr(0, std::min(common, key.size()));
            common =
                static_cast<std::size_t>(std::mismatch(first.begin(), first.end(), key.begin()).first - first.begin());
        }
        std::vector<Entry> entries(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            entries[i] = {Packed(keys[i], common), i};
        }
        std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
            if (a.packed != b.packed) {
                return a.packed < b.packed;
            }
            const int byKey = keys[a.index].compare(keys[b.index]);
            return byKey != 0 ? byKey < 0 : names[a.index] < names[b.index];
        });
        order.reserve(count);
        for (const Entry& entry : entries) {
            order.push_back(entry.index);
        }
    }
    names = names.Permuted(order);
}

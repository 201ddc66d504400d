/*
 * Fills and copies the packed list: "ab", "" and "c" become the bytes "abc" with the ends 2, 2, 3.
 * Growing the buffer can invalidate views handed out earlier.
 */
#include "core/names/NameList.h"

#include <limits>

NameList::NameList(std::initializer_list<std::string_view> names)
{
    for (const std::string_view name : names) {
        Add(name);
    }
}

bool NameList::Add(std::string_view name)
{
    // Subtracting avoids overflow in the sum, and this check keeps each end within 32 bits.
    if (name.size() > std::numeric_limits<std::uint32_t>::max() - bytes_.size()) {
        return false;
    }
    bytes_.append(name);
    ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
    return true;
}

// Both arguments are totals, not additions to the present size.
void NameList::Reserve(std::size_t names, std::size_t bytes)
{
    ends_.reserve(names);
    bytes_.reserve(bytes);
}

NameList NameList::Permuted(const std::vector<std::uint32_t>& order) const
{
    NameList result;
    result.Reserve(order.size(), bytes_.size());
    for (const std::uint32_t index : order) {
        result.Add((*this)[index]);
    }
    return result;
}

std::vector<std::string> NameList::ToStrings() const
{
    std::vector<std::string> names;
    names.reserve(Size());
    for (const std::string_view name : *this) {
        names.emplace_back(name);
    }
    return names;
}

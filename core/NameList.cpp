/*
 * Joins names end to end without separators, recording where each one stops.
 */
#include "core/NameList.h"

void NameList::Reserve(std::size_t names, std::size_t bytes)
{
    ends_.reserve(names);
    bytes_.reserve(bytes);
}

void NameList::Add(std::string_view name)
{
    bytes_.append(name);
    ends_.push_back(bytes_.size());
}

std::string_view NameList::operator[](std::size_t index) const
{
    // After "ab" and "cde", ends_ holds 2 and 5, so index 1 covers bytes 2 to 4.
    const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(bytes_).substr(begin, ends_[index] - begin);
}

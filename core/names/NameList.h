#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// File names as raw bytes, packed one after another in one buffer with the
// end of each kept as an offset. A folder of a million names costs its bytes
// plus four bytes a name, instead of a string object and a heap block each.
class NameList {
public:
    class Iterator {
    public:
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        Iterator(const NameList* list, std::size_t index) : list_(list), index_(index) {}
        std::string_view operator*() const { return (*list_)[index_]; }
        Iterator& operator++()
        {
            ++index_;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator old = *this;
            ++index_;
            return old;
        }
        bool operator==(const Iterator& other) const { return index_ == other.index_; }

    private:
        const NameList* list_ = nullptr;
        std::size_t index_ = 0;
    };

    NameList() = default;
    NameList(std::initializer_list<std::string_view> names);

    std::size_t Size() const { return ends_.size(); }
    bool Empty() const { return ends_.empty(); }
    std::string_view operator[](std::size_t index) const
    {
        const std::uint32_t begin = index == 0 ? 0 : ends_[index - 1];
        return {bytes_.data() + begin, ends_[index] - begin};
    }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, Size()}; }

    // Appends a name; false, and nothing added, when the list would pass 4 GiB.
    bool Add(std::string_view name);
    void Reserve(std::size_t names, std::size_t bytes);

    // Drops the names for which remove(name) is true, keeping the others in order.
    template <class Predicate> void RemoveIf(Predicate remove)
    {
        std::uint32_t begin = 0;
        std::uint32_t write = 0;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < ends_.size(); ++i) {
            const std::uint32_t end = ends_[i];
            const std::string_view name(bytes_.data() + begin, end - begin);
            if (!remove(name)) {
                if (write != begin) {
                    std::memmove(bytes_.data() + write, name.data(), name.size());
                }
                write += static_cast<std::uint32_t>(name.size());
                ends_[kept++] = write;
            }
            begin = end;
        }
        bytes_.resize(write);
        ends_.resize(kept);
    }

    // The names in the given order of their indices; every index once.
    NameList Permuted(const std::vector<std::uint32_t>& order) const;

    // All names back to back, as the offsets delimit them.
    const std::string& Bytes() const { return bytes_; }
    const std::vector<std::uint32_t>& Ends() const { return ends_; }

    std::vector<std::string> ToStrings() const;

    bool operator==(const NameList& other) const = default;

private:
    std::string bytes_;
    std::vector<std::uint32_t> ends_;
};

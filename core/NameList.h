#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// File names as raw bytes in one buffer: a run over a million files keeps
// them in two allocations instead of a million strings.
class NameList {
public:
    void Reserve(std::size_t names, std::size_t bytes);
    void Add(std::string_view name);

    std::size_t Size() const { return ends_.size(); }
    bool Empty() const { return ends_.empty(); }
    std::string_view operator[](std::size_t index) const;

private:
    std::string bytes_;
    std::vector<std::size_t> ends_;
};

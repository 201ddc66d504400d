#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// A file-name filter of wildcard patterns separated by ";", such as
// "*.txt;*.doc". Blanks around a pattern are ignored. "*" matches any run of
// characters, "?" exactly one (a whole UTF-8 sequence). Letters match
// regardless of ASCII case. A pattern ending in ".*" also matches the name
// without that extension, so "*.*" matches every name. A mask without any
// pattern matches nothing.
//
// The common shapes are looked up instead of tried one by one: a plain name
// ("readme") and a star before plain text ("*.txt") go into hash sets, so a
// mask of thousands of them costs a few look-ups a name.
class FileMask {
public:
    explicit FileMask(std::string_view text);

    bool Matches(std::string_view name) const;
    bool MatchesEverything() const { return matchesEverything_; }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    using FoldedSet = std::unordered_set<std::string, Hash, std::equal_to<>>;

    std::vector<std::string> patterns_;  // the ones matched with wildcards
    FoldedSet names_;                    // plain names, case-folded
    FoldedSet endings_;                  // what follows a leading "*", case-folded
    std::vector<std::size_t> endingLengths_;
    bool matchesEverything_ = false;
};

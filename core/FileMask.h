#pragma once

#include <string>
#include <string_view>
#include <vector>

// A file-name filter of wildcard patterns separated by ";", such as
// "*.txt;*.doc". Blanks around a pattern are ignored. "*" matches any run of
// characters, "?" exactly one (a whole UTF-8 sequence). Letters match
// regardless of ASCII case. A pattern ending in ".*" also matches the name
// without that extension, so "*.*" matches every name. A mask without any
// pattern matches nothing.
class FileMask {
public:
    explicit FileMask(std::string_view text);

    bool Matches(std::string_view name) const;
    bool MatchesEverything() const { return matchesEverything_; }

private:
    std::vector<std::string> patterns_;
    bool matchesEverything_ = false;
};

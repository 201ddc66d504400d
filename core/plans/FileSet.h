#pragma once

#include "core/names/NameList.h"
#include "core/plans/Platform.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Files of one folder, in list order: each name's bytes, and whether the
// listing saw it as a link to a file. A name seen as a link is followed; any
// other is opened without following one, so that a link put in a listed
// file's place is never followed.
class FileSet {
public:
    FileSet() = default;
    // The folder as a full path; it is kept with its trailing "/".
    explicit FileSet(std::string folder);
    // The same, with names in list order, none of them a link.
    FileSet(std::string folder, NameList names);

    const std::string& Folder() const { return folder_; }
    const NameList& Names() const { return names_; }
    // Ascending indices of the names seen as links.
    std::span<const std::uint32_t> Links() const { return links_; }
    std::size_t Size() const { return names_.Size(); }
    bool Empty() const { return names_.Empty(); }
    std::string_view operator[](std::size_t index) const { return names_[index]; }
    std::string PathOf(std::size_t index) const;

    // Appends a name; false, and nothing added, when the list cannot take it.
    bool Add(std::string_view name, bool link);
    void Reserve(std::size_t names, std::size_t bytes) { names_.Reserve(names, bytes); }
    bool IsLink(std::size_t index) const { return Rule(index) == LinkRule::Follow; }
    LinkRule Rule(std::size_t index) const { return LinkRuleAt(links_, index); }

private:
    std::string folder_ = "/";
    NameList names_;
    std::vector<std::uint32_t> links_;
};

#include "core/plans/FileSet.h"

#include <utility>

FileSet::FileSet(std::string folder) : folder_(std::move(folder))
{
    // '/' never occurs inside a multi-byte UTF-8 sequence, so the last byte
    // is the last character here.
    if (folder_.empty() || folder_.back() != '/') {
        folder_.push_back('/');
    }
}

FileSet::FileSet(std::string folder, NameList names) : FileSet(std::move(folder))
{
    names_ = std::move(names);
}

std::string FileSet::PathOf(std::size_t index) const
{
    const std::string_view name = names_[index];
    std::string path;
    path.reserve(folder_.size() + name.size());
    path.append(folder_).append(name);
    return path;
}

bool FileSet::Add(std::string_view name, bool link)
{
    if (!names_.Add(name)) {
        return false;
    }
    if (link) {
        links_.push_back(static_cast<std::uint32_t>(names_.Size() - 1));
    }
    return true;
}

#include "core/plans/FolderTree.h"

std::size_t FolderTree::FileCount() const
{
    std::size_t count = 0;
    for (const WalkedFolder& folder : folders) {
        count += folder.files.Size();
    }
    return count;
}

std::string_view FolderTree::Below(const WalkedFolder& folder) const
{
    const std::string_view path = folder.files.Folder();
    return path.size() >= root.size() ? path.substr(root.size()) : std::string_view();
}

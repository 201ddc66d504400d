#pragma once

#include "core/plans/FolderTree.h"

#include <string>
#include <vector>

// Each folder of a walked tree as one line: its path below the root, its
// files, and its problem after a "!".
inline std::vector<std::string> TreeLines(const FolderTree& tree)
{
    std::vector<std::string> lines;
    for (const WalkedFolder& folder : tree.folders) {
        std::string line(tree.Below(folder));
        line += ':';
        for (const std::string_view name : folder.files.Names()) {
            line.append(" ").append(name);
        }
        if (!folder.problem.empty()) {
            line.append(" !").append(folder.problem);
        }
        lines.push_back(line);
    }
    return lines;
}

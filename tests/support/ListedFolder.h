#pragma once

#include "core/plans/Selection.h"

#include <initializer_list>
#include <string>
#include <sys/stat.h>
#include <vector>

// A folder's names as the file list shows them, and which of them are
// selected.
struct ListedFolder {
    std::string directory;
    std::vector<std::string> names;
    std::vector<bool> selected;

    void Select(std::initializer_list<int> indices)
    {
        selected.assign(names.size(), false);
        for (const int i : indices) {
            selected[static_cast<std::size_t>(i)] = true;
        }
    }
    void SelectAll() { selected.assign(names.size(), true); }

    // The selection as the window takes it from its listing: a name that is a
    // link when selected is followed.
    Selection Selected() const
    {
        Selection selection{FileSet(directory)};
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (selected.at(i)) {
                struct stat status {};
                const std::string path = selection.files.Folder() + names[i];
                selection.files.Add(names[i], ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode));
            }
        }
        return selection;
    }
};

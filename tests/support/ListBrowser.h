/*
 * Holds a folder, its names and one selected flag per name in public fields, and answers the
 * FileBrowser queries from them. A test fills the names first and then selects, as both select
 * methods size the flags from the names. SelectionOf in RunChange.h reads it back by index.
 */
#pragma once

#include "core/plans/FileBrowser.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

// A file browser over a plain list of names, for driving the change command.
class ListBrowser final : public FileBrowser {
public:
    std::string directory;
    std::vector<std::string> names;
    std::vector<bool> selected;

    // Replaces any earlier selection; each index must be within names.
    void Select(std::initializer_list<int> indices)
    {
        selected.assign(names.size(), false);
        for (const int i : indices) {
            selected[static_cast<std::size_t>(i)] = true;
        }
    }
    void SelectAll() { selected.assign(names.size(), true); }

    std::string Directory() const override { return directory; }
    int EntryCount() const override { return static_cast<int>(names.size()); }
    std::string EntryText(int index) const override { return names.at(static_cast<std::size_t>(index)); }
    bool IsSelected(int index) const override { return selected.at(static_cast<std::size_t>(index)); }
    int SelectedCount() const override { return static_cast<int>(std::count(selected.begin(), selected.end(), true)); }
};

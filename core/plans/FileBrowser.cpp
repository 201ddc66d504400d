/*
 * Gathers the selected entries by asking each one in display order; the last gathered supplies the
 * name.
 */
#include "core/plans/FileBrowser.h"

std::vector<int> FileBrowser::SelectedIndices() const
{
    std::vector<int> indices;
    const int count = EntryCount();
    for (int i = 0; i < count; ++i) {
        if (IsSelected(i)) {
            indices.push_back(i);
        }
    }
    return indices;
}

std::string GetSelectFileName(const FileBrowser& browser)
{
    const std::vector<int> selected = browser.SelectedIndices();
    // back() needs a non-empty list; with entries 1 and 4 selected, entry 4 is named.
    return selected.empty() ? std::string() : browser.EntryText(selected.back());
}

#pragma once

#include <string>
#include <vector>

// What the change command reads from the main window's file browser.
// Paths and names are raw bytes, exactly as the file system gave them.
class FileBrowser {
public:
    virtual ~FileBrowser() = default;

    // The current directory as a full path.
    virtual std::string Directory() const = 0;
    virtual int EntryCount() const = 0;
    // The bare file name of entry index (0-based, display order).
    virtual std::string EntryText(int index) const = 0;
    virtual bool IsSelected(int index) const = 0;
    virtual int SelectedCount() const = 0;
    // The selected entries in display order. The default asks every entry;
    // a list that keeps its selection as ranges should answer from those.
    virtual std::vector<int> SelectedIndices() const;
};

// The name of the last selected entry, or empty when none is selected.
std::string GetSelectFileName(const FileBrowser& browser);

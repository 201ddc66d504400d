#pragma once

#include <Qt>

// What the folder tree and the file list share about their rows: one height,
// and the item roles beyond Qt's own.
namespace BrowserItems {

inline constexpr int kRowHeight = 18;

enum Role : int {
    // A folder's depth below the root (an int), which the tree indents by.
    LevelRole = Qt::UserRole + 1,
    // A file's last-write time as shown ("yyyy/mm/dd hh:nn:ss"; empty while
    // unknown or when it cannot be read).
    LastWriteTextRole,
};

}  // namespace BrowserItems

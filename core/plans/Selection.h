#pragma once

#include "core/plans/FileSet.h"

#include <string>

// What the user selected, taken from one listing at once, so that what was
// selected when a command started is what it acts on, however long reading
// the files takes.
struct Selection {
    FileSet files;

    bool Empty() const { return files.Empty(); }
    // The dialog starts from this file's own date when it is the only one.
    bool StartsFromFile() const { return files.Size() == 1; }
    std::string StartPath() const { return files.PathOf(0); }
};

#pragma once

#include "core/names/NameList.h"

#include <cstdint>
#include <string>
#include <vector>

// What the user selected, taken from one listing at once: the folder and the
// selected names in list order, so that what was selected when a command
// started is what it acts on, however long reading the files takes.
struct Selection {
    std::string directory;  // with its trailing "/"
    NameList names;
    // Ascending indices of the names the listing saw as links to a file.
    std::vector<std::uint32_t> links;

    bool Empty() const { return names.Empty(); }
    // The dialog starts from this file's own date when it is the only one.
    bool StartsFromFile() const { return names.Size() == 1; }
    std::string StartPath() const { return directory + std::string(names[0]); }
};

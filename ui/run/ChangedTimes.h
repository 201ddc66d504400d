#pragma once

#include "core/FileTime.h"
#include "core/NameList.h"

#include <string>
#include <vector>

// The last-write times an ended run left on files of one folder, from the
// run's own record: for the file list to show without reading them again.
struct ChangedTimes {
    std::string directory;  // with its trailing "/"
    NameList names;
    std::vector<FileTime> times;
};

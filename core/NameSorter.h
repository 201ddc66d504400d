#pragma once

#include <string>
#include <vector>

// Sorts names as the browser lists them: by their bytes with ASCII letters
// compared without regard to case, names equal but for case by their raw
// bytes. Each name's case-folded key is made once, so that the comparisons
// are plain byte compares: several times faster on large folders whose
// names share long prefixes.
void SortNames(std::vector<std::string>& names);

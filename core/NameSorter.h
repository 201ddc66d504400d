#pragma once

#include <string>
#include <vector>

// Sorts names into NameLess order. Each name's case-folded key is made once,
// so that the comparisons themselves are plain byte compares: several times
// faster on large folders whose names share long prefixes.
void SortNames(std::vector<std::string>& names);

#pragma once

#include "core/NameList.h"

// Sorts names as the browser lists them: by their bytes with ASCII letters
// compared without regard to case, names equal but for case by their raw
// bytes. The case-folded names are made once, so that the comparisons are
// plain byte compares: several times faster on large folders whose names
// share long prefixes; when no name holds an upper-case ASCII letter the
// names are their own keys and no copy is made.
void SortNames(NameList& names);

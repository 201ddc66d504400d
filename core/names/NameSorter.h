#pragma once

#include "core/names/NameList.h"

// Sorts names as the browser lists them: by their bytes with ASCII letters
// compared without regard to case, names equal but for case by their raw
// bytes. Eight case-folded bytes of each name, past the start all names
// share, are packed into an integer beside its index, so that most
// comparisons are one integer compare on data that lies together: a million
// names sort several times faster than by string compares, and no folded
// copy of the names is made.
void SortNames(NameList& names);

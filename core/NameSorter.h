#pragma once

#include "core/NameList.h"

// Sorts names as the browser lists them: by their bytes with ASCII letters
// compared without regard to case, names equal but for case by their raw
// bytes. The case-folded names are made once (when no name holds an
// upper-case ASCII letter the names are their own keys), and eight key bytes
// past the start all names share are packed into an integer beside each
// index, so that most comparisons are one integer compare on data that lies
// together: a million names sort several times faster than by string compares.
void SortNames(NameList& names);

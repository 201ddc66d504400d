#pragma once

#include <QString>

// A tooltip that shows text exactly as given. Qt guesses whether a tooltip
// is markup, so a file name such as "<img src=f>" would be taken for an
// image; escaped inside a paragraph of our own it is always just text.
QString ToolTipText(const QString& plain);

#pragma once

#include <QString>

// A tool tip that shows its text exactly as it is. Qt guesses whether a tool
// tip is rich text, and a file name such as "<img src=f>" would be taken as
// markup (and the image loaded from disk), so the text is escaped and always
// handed over as rich text that keeps its spaces on one line.
QString PlainToolTip(const QString& text);

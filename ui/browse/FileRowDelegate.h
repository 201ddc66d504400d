#pragma once

#include <QStyledItemDelegate>

// Paints a file's row: its name, shortened in the middle when it does not
// fit, and its last-write time right-aligned after it, always in full. Where
// the row is too narrow for a 24-character name beside the date on one line
// (the designed window), the date is set compactly: the day above the time,
// a pixel smaller, each on a line of its own height, and the rows taller by
// a gap, so that a day and a time read as one date and the next row's as
// another.
class FileRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The room a date takes on one line, blank or not, so that names never jump.
    static int DateWidth(const QFontMetrics& metrics);
    // The font of a compact date, for a row in font.
    static QFont CompactDateFont(const QFont& font);
    // Whether a row whose text may take width pixels sets its date compactly.
    static bool NeedsCompact(int width, const QFontMetrics& metrics);

    // Set by the list as its width crosses the line: every row alike.
    void SetCompact(bool compact) { compact_ = compact; }
    bool Compact() const { return compact_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool compact_ = false;
};

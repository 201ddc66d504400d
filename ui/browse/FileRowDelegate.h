#pragma once

#include <QStyledItemDelegate>

// Paints a file's row: its name, shortened in the middle when it does not
// fit, and its last-write time right-aligned after it, always in full. Where
// the row is too narrow for a 24-character name beside the date on one line
// (the designed window), the date is set compactly: the day above the time,
// in a slightly smaller font, so the name keeps most of the row.
class FileRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The room a date takes on one line, blank or not, so that names never jump.
    static int DateWidth(const QFontMetrics& metrics);
    // The font of a compact date, for a row in font.
    static QFont CompactDateFont(const QFont& font);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

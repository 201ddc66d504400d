#pragma once

#include <QStyledItemDelegate>

// Paints a file's row: its name, shortened in the middle when it does not
// fit, and its last-write time right-aligned after it, always in full.
class FileRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The room a date takes, blank or not, so that names never jump.
    static int DateWidth(const QFontMetrics& metrics);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

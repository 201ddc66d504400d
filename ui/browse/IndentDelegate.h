#pragma once

#include "ui/browse/BrowserItems.h"

#include <QStyledItemDelegate>

// Paints an item shifted right by its indent level (an int in kIndentRole),
// so a flat list can show a path as a tree.
class IndentDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kIndentRole = BrowserItems::LevelRole;
    static constexpr int kIndentStep = 10;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

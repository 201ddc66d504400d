/*
 * Moves an item's rectangle right by its level times kIndentStep and widens its size hint equally:
 * level 3 gives 30 pixels.
 */
#include "ui/browse/IndentDelegate.h"

void IndentDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem shifted(option);
    // Without a level the value reads as 0, no shift.
    shifted.rect.setLeft(option.rect.left() + index.data(kIndentRole).toInt() * kIndentStep);
    QStyledItemDelegate::paint(painter, shifted, index);
}

QSize IndentDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.rwidth() += index.data(kIndentRole).toInt() * kIndentStep;
    return size;
}

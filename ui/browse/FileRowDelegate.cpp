#include "ui/browse/FileRowDelegate.h"

#include "ui/browse/BrowserItems.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>

namespace {

constexpr int kGap = 8;
constexpr int kRightMargin = 4;

}  // namespace

int FileRowDelegate::DateWidth(const QFontMetrics& metrics)
{
    return metrics.horizontalAdvance(QStringLiteral("0000/00/00 00:00:00"));
}

void FileRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString name = item.text;
    const QString date = index.data(BrowserItems::LastWriteTextRole).toString();
    item.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    // Background, selection and focus as the style draws them, the texts ours.
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    // Inset as the style insets an item's own text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget).adjusted(margin, 0, 0, 0);
    // At the right edge of what is in sight, should a row be laid out wider.
    int right = text.right() - std::max(kRightMargin, margin);
    if (const auto* view = qobject_cast<const QAbstractItemView*>(widget)) {
        right = std::min(right, view->viewport()->width() - 1 - kRightMargin);
    }
    const int dateWidth = DateWidth(item.fontMetrics);
    const QRect dateRect(right - dateWidth + 1, text.top(), dateWidth, text.height());
    const QRect nameRect(text.left(), text.top(), std::max(0, dateRect.left() - kGap - text.left()), text.height());

    const bool selected = (item.state & QStyle::State_Selected) != 0;
    const QPalette::ColorGroup group = (item.state & QStyle::State_Enabled) == 0  ? QPalette::Disabled
                                       : (item.state & QStyle::State_Active) != 0 ? QPalette::Active
                                                                                  : QPalette::Inactive;
    painter->save();
    painter->setFont(item.font);
    painter->setPen(item.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    if (nameRect.width() > 0) {
        painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          item.fontMetrics.elidedText(name, Qt::ElideMiddle, nameRect.width()));
    }
    if (!date.isEmpty()) {
        painter->drawText(dateRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, date);
    }
    painter->restore();
}

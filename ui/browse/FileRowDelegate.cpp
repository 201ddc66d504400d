#include "ui/browse/FileRowDelegate.h"

#include "ui/browse/BrowserItems.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>

namespace {

constexpr int kGap = 8;
constexpr int kCompactGap = 6;
constexpr int kRightMargin = 4;
// A name this long, in characters of a middling width, should show whole
// beside its date.
constexpr int kNameCharacters = 24;

// The room a compact date takes: its wider line.
int CompactDateWidth(const QFontMetrics& metrics)
{
    return std::max(metrics.horizontalAdvance(QStringLiteral("0000/00/00")),
                    metrics.horizontalAdvance(QStringLiteral("00:00:00")));
}

}  // namespace

int FileRowDelegate::DateWidth(const QFontMetrics& metrics)
{
    return metrics.horizontalAdvance(QStringLiteral("0000/00/00 00:00:00"));
}

QFont FileRowDelegate::CompactDateFont(const QFont& font)
{
    // Two lines in a row: a sixth smaller, still a readable size.
    QFont compact = font;
    if (font.pixelSize() > 0) {
        compact.setPixelSize(std::max(1, font.pixelSize() * 5 / 6));
    } else {
        compact.setPointSizeF(font.pointSizeF() * 5 / 6);
    }
    return compact;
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
    // Laid out by the row's width alone, known date or not, so names never jump.
    const QFont compactFont = CompactDateFont(item.font);
    const int nameWanted = item.fontMetrics.horizontalAdvance(QString(kNameCharacters, u'n'));
    const bool compact = right - text.left() + 1 - DateWidth(item.fontMetrics) - kGap < nameWanted;
    const int dateWidth = compact ? CompactDateWidth(QFontMetrics(compactFont)) : DateWidth(item.fontMetrics);
    const int gap = compact ? kCompactGap : kGap;
    const QRect dateRect(right - dateWidth + 1, text.top(), dateWidth, text.height());
    const QRect nameRect(text.left(), text.top(), std::max(0, dateRect.left() - gap - text.left()), text.height());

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
    if (!date.isEmpty() && !compact) {
        painter->drawText(dateRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, date);
    } else if (!date.isEmpty()) {
        // The day above the time, each in its half of the row.
        const qsizetype blank = date.indexOf(u' ');
        const QRect top(dateRect.left(), dateRect.top(), dateRect.width(), dateRect.height() / 2);
        const QRect bottom(dateRect.left(), top.bottom() + 1, dateRect.width(), dateRect.height() - top.height());
        painter->setFont(compactFont);
        painter->drawText(top, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, date.left(blank));
        painter->drawText(bottom, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                          blank < 0 ? QString() : date.mid(blank + 1));
    }
    painter->restore();
}

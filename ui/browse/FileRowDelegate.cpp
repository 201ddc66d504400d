#include "ui/browse/FileRowDelegate.h"

#include "ui/browse/BrowserItems.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>

namespace {

constexpr int kGap = 8;
constexpr int kCompactGap = 4;
constexpr int kRightMargin = 4;
// Above and below a compact date: the rows' gap, clearly wider than the
// one between its day and its time.
constexpr int kCompactRowPadding = 3;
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
    // Two lines in a row: one pixel smaller (11 for the design's 12), which
    // keeps the digits as tall as the name's; any smaller and 10 reads as 16.
    QFont compact = font;
    if (font.pixelSize() > 0) {
        compact.setPixelSize(std::max(1, font.pixelSize() - 1));
    } else {
        compact.setPointSizeF(font.pointSizeF() * 11 / 12);
    }
    return compact;
}

bool FileRowDelegate::NeedsCompact(int width, const QFontMetrics& metrics)
{
    const int nameWanted = metrics.horizontalAdvance(QString(kNameCharacters, u'n'));
    return width - DateWidth(metrics) - kGap < nameWanted;
}

QSize FileRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (compact_) {
        const int line = QFontMetrics(CompactDateFont(option.font)).height();
        size.setHeight(std::max(size.height(), 2 * line + 2 * kCompactRowPadding));
    }
    return size;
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
    // Laid out by the list's width alone, known date or not, so names never
    // jump; the list sets it, and the row's own width only where no list does.
    const QFont compactFont = CompactDateFont(item.font);
    const bool compact = qobject_cast<const QAbstractItemView*>(widget) != nullptr
                             ? compact_
                             : NeedsCompact(right - text.left() + 1, item.fontMetrics);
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
        // The day above the time, each a line of its own height, centred
        // together in the row.
        const qsizetype blank = date.indexOf(u' ');
        const int line = QFontMetrics(compactFont).height();
        const int first = dateRect.top() + std::max(0, (dateRect.height() - 2 * line) / 2);
        const QRect top(dateRect.left(), first, dateRect.width(), line);
        const QRect bottom(dateRect.left(), first + line, dateRect.width(), line);
        painter->setFont(compactFont);
        painter->drawText(top, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, date.left(blank));
        painter->drawText(bottom, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                          blank < 0 ? QString() : date.mid(blank + 1));
    }
    painter->restore();
}

#include "ui/preview/PathElideDelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>

QString PathElideDelegate::Elided(const QString& path, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(path) <= width) {
        return path;
    }
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash > 0) {
        const QString name = path.mid(slash + 1);
        const int folderWidth = width - metrics.horizontalAdvance(name);
        // Room left for at least a letter of the folder, "…" and the slash.
        if (folderWidth >= metrics.horizontalAdvance(QStringLiteral("W…/"))) {
            return metrics.elidedText(path.left(slash + 1), Qt::ElideMiddle, folderWidth) + name;
        }
    }
    return metrics.elidedText(path, Qt::ElideMiddle, width);
}

void PathElideDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->text.isEmpty()) {
        return;
    }
    // The room the style gives a cell's text: its rect less the text margins.
    const QStyle* style = option->widget != nullptr ? option->widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option->widget) + 1;
    option->text = Elided(option->text, option->fontMetrics, option->rect.width() - 2 * margin);
}

#pragma once

#include <QStyledItemDelegate>

// Shortens a path that does not fit in its folders first, so that the file's
// own name, where the date usually is, stays whole ("100C…/IMG_20240203_
// 123456.jpg"); only a name too long even for that is shortened in its middle.
class PathElideDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The text shown for path in width pixels of metrics' font.
    static QString Elided(const QString& path, const QFontMetrics& metrics, int width);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

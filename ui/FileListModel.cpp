/*
 * Serves a list view from a vector of names that SetNames replaces as a whole, inside a model
 * reset so that views drop their old indexes.
 */
#include "ui/FileListModel.h"

#include "ui/DisplayName.h"

#include <QSize>

FileListModel::FileListModel(QObject* parent) : QAbstractListModel(parent)
{
}

void FileListModel::SetNames(std::vector<std::string> names)
{
    beginResetModel();
    names_ = std::move(names);
    endResetModel();
}

int FileListModel::rowCount(const QModelIndex& parent) const
{
    // A list's rows have no children, so a valid parent has none.
    return parent.isValid() ? 0 : static_cast<int>(names_.size());
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(names_.size())) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        return DisplayName(names_[static_cast<std::size_t>(index.row())]);
    }
    case Qt::SizeHintRole:
        // Only the height matters here; the width is left at 0.
        return QSize(0, kItemHeight);
    default:
        return {};
    }
}

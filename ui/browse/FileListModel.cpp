#include "ui/browse/FileListModel.h"

#include "ui/widgets/DisplayName.h"
#include "ui/widgets/PlainToolTip.h"

#include <QSize>

FileListModel::FileListModel(QObject* parent) : QAbstractListModel(parent)
{
}

void FileListModel::SetNames(NameList names)
{
    beginResetModel();
    names_ = std::move(names);
    endResetModel();
}

int FileListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(names_.Size());
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(names_.Size())) {
        return {};
    }
    const std::string_view name = names_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // The whole name, also when the row shows it shortened in the middle.
        return DisplayName(name);
    case Qt::ToolTipRole:
        return PlainToolTip(ExactName(name));
    case Qt::SizeHintRole:
        return QSize(0, kItemHeight);
    default:
        return {};
    }
}

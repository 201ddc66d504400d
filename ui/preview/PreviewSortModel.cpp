#include "ui/preview/PreviewSortModel.h"

#include "ui/preview/PreviewModel.h"

PreviewSortModel::PreviewSortModel(PreviewModel* rows, QObject* parent) : QSortFilterProxyModel(parent), rows_(rows)
{
    setSourceModel(rows);
    // Rows that come in while sorted or filtered take their places at once.
    setDynamicSortFilter(true);
    setSortCaseSensitivity(Qt::CaseInsensitive);
    setSortLocaleAware(true);
}

void PreviewSortModel::SetChangesOnly(bool only)
{
    if (only == changesOnly_) {
        return;
    }
    changesOnly_ = only;
    invalidateRowsFilter();
}

bool PreviewSortModel::filterAcceptsRow(int sourceRow, const QModelIndex& /*sourceParent*/) const
{
    if (!changesOnly_) {
        return true;
    }
    const auto& rows = rows_->Rows();
    return sourceRow >= 0 && static_cast<std::size_t>(sourceRow) < rows.size() &&
           PreviewModel::Changes(rows[static_cast<std::size_t>(sourceRow)]);
}

QVariant PreviewSortModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::AccessibleTextRole || !index.isValid() || index.column() == PreviewModel::NameColumn) {
        return QSortFilterProxyModel::data(index, role);
    }
    // "現在の日時 2024/03/09 13:45:07": the column's name first, and a blank
    // time said as such rather than skipped.
    const QString header = headerData(index.column(), Qt::Horizontal).toString();
    const QString text = QSortFilterProxyModel::data(index, Qt::DisplayRole).toString();
    return QStringLiteral("%1 %2").arg(header, text.isEmpty() ? QStringLiteral("なし") : text);
}

/*
 * Turns rows read for a preview into table cells and serves them to the view. The work is split in
 * two: BatchOf() makes every cell's text and the change flag through static functions that touch
 * no model state, and Append() later moves the finished rows in and adds to the running counts.
 * rows_ and shown_ stay in step, index for index, so data() mostly returns stored strings. Only a
 * folder's path is joined to a name when asked for, from the texts SetFolders() left.
 */
#include "ui/preview/PreviewModel.h"

#include "ui/widgets/DisplayName.h"
#include "ui/widgets/LocalTimeText.h"
#include "ui/widgets/PlainToolTip.h"

#include <iterator>

PreviewModel::PreviewModel(QObject* parent) : QAbstractTableModel(parent)
{
}

PreviewModel::Shown PreviewModel::ShownOf(const PreviewRow& row)
{
    Shown shown;
    for (int column = 0; column < ColumnCount; ++column) {
        shown.cells[column] = CellText(row, column);
    }
    shown.changes = Changes(row);
    return shown;
}

PreviewModel::Batch PreviewModel::BatchOf(std::vector<PreviewRow> rows)
{
    Batch batch;
    batch.shown.reserve(rows.size());
    for (const PreviewRow& row : rows) {
        batch.shown.push_back(ShownOf(row));
    }
    // Moved only after the loop, since ShownOf() reads the rows.
    batch.rows = std::move(rows);
    return batch;
}

void PreviewModel::Append(Batch batch)
{
    // An empty batch would announce a range ending before it starts, and unequal lengths would put
    // rows_ and shown_ out of step for good.
    if (batch.rows.empty() || batch.rows.size() != batch.shown.size()) {
        return;
    }
    const int first = static_cast<int>(rows_.size());
    // The last row is inclusive: 50 rows after 100 are announced as 100 to 149.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(batch.rows.size()) - 1);
    // Counted from the batch alone, and before endInsertRows(), so that whoever hears of the new
    // rows finds totals that match them.
    for (const Shown& shown : batch.shown) {
        changes_ += shown.changes ? 1 : 0;
    }
    for (const PreviewRow& row : batch.rows) {
        folders_ += row.isFolder ? 1 : 0;
    }
    rows_.insert(rows_.end(), std::make_move_iterator(batch.rows.begin()), std::make_move_iterator(batch.rows.end()));
    shown_.insert(shown_.end(), std::make_move_iterator(batch.shown.begin()),
                  std::make_move_iterator(batch.shown.end()));
    endInsertRows();
}

void PreviewModel::SetFolders(const std::vector<std::string>& paths)
{
    // Both lists keep the order of paths, because a row's folder number indexes either one. No
    // dataChanged is emitted here.
    folderPaths_ = paths;
    folderTexts_.clear();
    folderTexts_.reserve(paths.size());
    for (const std::string& path : paths) {
        folderTexts_.push_back(DisplayName(path));
    }
}

QString PreviewModel::NameText(std::size_t row) const
{
    const std::uint32_t folder = rows_[row].folder;
    const QString& name = shown_[row].cells[NameColumn];
    // The two are joined as they stand, with no separator added. A folder number past the list,
    // such as 3 with three folders, gives the bare name.
    return folder < folderTexts_.size() && !folderTexts_[folder].isEmpty() ? folderTexts_[folder] + name : name;
}

bool PreviewModel::Changes(const PreviewRow& row)
{
    // With a target but no known current time there is nothing to compare, so the row counts as
    // changing.
    return row.target.has_value() && !(row.currentKnown && *row.target == row.current);
}

QString PreviewModel::SourceText(const PreviewRow& row)
{
    // A reason is our own sentence or a library's: still shown on one line.
    if (!row.reason.empty()) {
        return DisplayName(row.reason);
    }
    switch (row.source) {
    case PreviewSource::Capture:
        return QStringLiteral("撮影日時");
    case PreviewSource::FileName:
        return QStringLiteral("ファイル名");
    case PreviewSource::Shift:
        return QStringLiteral("ずらし");
    case PreviewSource::None:
        break;
    }
    return QStringLiteral("日時なし（変更しません）");
}

int PreviewModel::rowCount(const QModelIndex& parent) const
{
    // Cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int PreviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString PreviewModel::CellText(const PreviewRow& row, int column)
{
    switch (column) {
    case NameColumn:
        return DisplayName(row.name);
    case CurrentColumn:
        // An unknown time is left blank; PreviewSortModel puts a word in its place for assistive
        // technology.
        return row.currentKnown ? LocalTimeText(row.current.seconds) : QString();
    case TargetColumn:
        return row.target ? LocalTimeText(row.target->seconds) : QString();
    case SourceColumn:
        return SourceText(row);
    default:
        return {};
    }
}

QVariant PreviewModel::data(const QModelIndex& index, int role) const
{
    // Guards the unchecked indexing of rows_, shown_ and cells below.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount) {
        return {};
    }
    const auto at = static_cast<std::size_t>(index.row());
    const PreviewRow& row = rows_[at];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return index.column() == NameColumn ? NameText(at) : shown_[at].cells[index.column()];
    case Qt::ToolTipRole:
        // The exact name, as the file list tells it; a reason may be longer
        // than its column.
        if (index.column() == NameColumn) {
            // Taken from the raw paths, not from the texts made for display.
            const std::string_view folder =
                row.folder < folderPaths_.size() ? std::string_view(folderPaths_[row.folder]) : std::string_view();
            return PlainToolTip(ExactName(std::string(folder).append(row.name)));
        }
        if (index.column() == SourceColumn) {
            return PlainToolTip(SourceText(row));
        }
        return {};
    default:
        return {};
    }
}

// These titles also serve as the preview window's sort choices and are spoken before a cell's
// text, so a change here shows there too.
QVariant PreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
    case NameColumn:
        return QStringLiteral("名前");
    case CurrentColumn:
        return QStringLiteral("現在の日時");
    case TargetColumn:
        return QStringLiteral("新しい日時");
    case SourceColumn:
        return QStringLiteral("取得元");
    default:
        return {};
    }
}

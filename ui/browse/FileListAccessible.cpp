/*
 * Presents an item view to assistive technology as a one-column table, answering sizes and
 * selection straight from the view's model and selection model. Cells come from cellAt, which
 * child, childAt, focusChild and selectedCells all go through: it makes a cell on first request
 * and keeps its accessible id in rows_, so later requests get the same object. ForgetRows deletes
 * those cells when rows change and when the table itself goes.
 */
#include "ui/browse/FileListAccessible.h"

#include "ui/browse/FileRowAccessible.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

#include <algorithm>

namespace {

// Cells handed out for "what is selected": a reader shows a few, and a
// million made at once would stall the window.
constexpr int kMostSelectedCells = 1000;

}  // namespace

FileListAccessible::FileListAccessible(QAbstractItemView* view) : QAccessibleWidget(view, QAccessible::Table)
{
}

FileListAccessible::~FileListAccessible()
{
    ForgetRows();
}

QAbstractItemView* FileListAccessible::View() const
{
    return static_cast<QAbstractItemView*>(widget());
}

void FileListAccessible::ForgetRows()
{
    // Deleting by id destroys the cell as well as its registration; clearing the map afterwards
    // keeps cellAt from looking up dead ids.
    for (const QAccessible::Id id : std::as_const(rows_)) {
        QAccessible::deleteAccessibleInterface(id);
    }
    rows_.clear();
}

void* FileListAccessible::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::TableInterface) {
        // The class has two bases, so the pointer must be turned to the table base before it
        // becomes a void pointer: the caller casts it back to exactly that type.
        return static_cast<QAccessibleTableInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(t);
}

QAccessible::State FileListAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.multiSelectable = true;
    state.extSelectable = true;
    return state;
}

int FileListAccessible::rowCount() const
{
    return View()->model() != nullptr ? View()->model()->rowCount() : 0;
}

int FileListAccessible::columnCount() const
{
    return 1;
}

int FileListAccessible::childCount() const
{
    return rowCount();
}

QAccessibleInterface* FileListAccessible::child(int index) const
{
    return cellAt(index, 0);
}

int FileListAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // A cell has no object of its own, so it is recognised by its parent's: only a child whose
    // parent stands for this same view is asked for its row.
    if (child == nullptr || child->parent() == nullptr || child->parent()->object() != View()) {
        return -1;
    }
    const auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
    return cell != nullptr ? cell->rowIndex() : -1;
}

// Yields null for a column other than 0 and for rows outside the model: with 10 rows, 9 is the
// last that gets a cell.
QAccessibleInterface* FileListAccessible::cellAt(int row, int column) const
{
    if (column != 0 || row < 0 || row >= rowCount()) {
        return nullptr;
    }
    if (const auto found = rows_.constFind(row); found != rows_.constEnd()) {
        return QAccessible::accessibleInterface(*found);
    }
    auto* cell = new FileRowAccessible(View(), row);
    rows_.insert(row, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

QAccessibleInterface* FileListAccessible::childAt(int x, int y) const
{
    // The position comes in screen coordinates, while indexAt counts from the viewport's corner.
    const QModelIndex index = View()->indexAt(View()->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? cellAt(index.row(), 0) : nullptr;
}

QAccessibleInterface* FileListAccessible::focusChild() const
{
    const QModelIndex current = View()->currentIndex();
    return View()->hasFocus() && current.isValid() ? cellAt(current.row(), 0) : nullptr;
}

QAccessibleInterface* FileListAccessible::caption() const
{
    return nullptr;
}

QAccessibleInterface* FileListAccessible::summary() const
{
    return nullptr;
}

QList<int> FileListAccessible::selectedRows() const
{
    QList<int> rows;
    if (View()->selectionModel() == nullptr) {
        return rows;
    }
    const QItemSelection selection = View()->selectionModel()->selection();
    for (const QItemSelectionRange& range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            rows.push_back(row);
        }
    }
    // Ranges need not come in row order: 5 to 6, then 2 to 3, is gathered as 5, 6, 2, 3 and
    // returned as 2, 3, 5, 6. The sort must come first, as unique drops a repeated row only when
    // it stands next to its equal.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int FileListAccessible::selectedRowCount() const
{
    return int(selectedRows().size());
}

int FileListAccessible::selectedCellCount() const
{
    return selectedRowCount();
}

QList<QAccessibleInterface*> FileListAccessible::selectedCells() const
{
    QList<QAccessibleInterface*> cells;
    for (const int row : selectedRows()) {
        if (cells.size() == kMostSelectedCells) {
            break;
        }
        cells.push_back(cellAt(row, 0));
    }
    return cells;
}

QString FileListAccessible::columnDescription(int /*column*/) const
{
    return {};
}

QString FileListAccessible::rowDescription(int /*row*/) const
{
    return {};
}

int FileListAccessible::selectedColumnCount() const
{
    // An empty list has 0 of 0 rows selected, which must not count as a selected column; 3 of 3
    // does, 2 of 3 does not.
    return rowCount() > 0 && selectedRowCount() == rowCount() ? 1 : 0;
}

QList<int> FileListAccessible::selectedColumns() const
{
    return selectedColumnCount() == 1 ? QList<int>{0} : QList<int>{};
}

bool FileListAccessible::isColumnSelected(int column) const
{
    return column == 0 && selectedColumnCount() == 1;
}

bool FileListAccessible::isRowSelected(int row) const
{
    QItemSelectionModel* selection = View()->selectionModel();
    return selection != nullptr && selection->isSelected(View()->model()->index(row, 0));
}

bool FileListAccessible::selectRow(int row)
{
    QItemSelectionModel* selection = View()->selectionModel();
    if (selection == nullptr || row < 0 || row >= rowCount()) {
        return false;
    }
    // Select without a clearing flag adds this row and leaves the rest of the selection as it is.
    selection->select(View()->model()->index(row, 0), QItemSelectionModel::Select);
    return true;
}

bool FileListAccessible::selectColumn(int column)
{
    if (column != 0 || View()->selectionModel() == nullptr) {
        return false;
    }
    // The one column holds every row, so selecting it means the whole list.
    View()->selectAll();
    return true;
}

bool FileListAccessible::unselectRow(int row)
{
    QItemSelectionModel* selection = View()->selectionModel();
    if (selection == nullptr || row < 0 || row >= rowCount()) {
        return false;
    }
    selection->select(View()->model()->index(row, 0), QItemSelectionModel::Deselect);
    return true;
}

bool FileListAccessible::unselectColumn(int column)
{
    if (column != 0 || View()->selectionModel() == nullptr) {
        return false;
    }
    View()->clearSelection();
    return true;
}

void FileListAccessible::modelChange(QAccessibleTableModelChangeEvent* event)
{
    // Rows read their texts when asked: new dates need nothing. Rows that
    // come or go renumber the rest, so the cells handed out are forgotten.
    if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged) {
        ForgetRows();
    }
}

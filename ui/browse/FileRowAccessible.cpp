/*
 * Describes one row of an item view as a table cell. It stores just the view and a row number and
 * looks up a new model index when asked, so text, place and state follow the model as it is now.
 * The number itself stays fixed, so a cell must be discarded once rows come or go, which the table
 * interface does.
 */
#include "ui/browse/FileRowAccessible.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

FileRowAccessible::FileRowAccessible(QAbstractItemView* view, int row) : view_(view), row_(row)
{
}

QModelIndex FileRowAccessible::Index() const
{
    return view_->model() != nullptr ? view_->model()->index(row_, 0) : QModelIndex();
}

void* FileRowAccessible::interface_cast(QAccessible::InterfaceType t)
{
    return t == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
}

bool FileRowAccessible::isValid() const
{
    // The null check comes first because Index reads through view_.
    return view_ != nullptr && Index().isValid();
}

QObject* FileRowAccessible::object() const
{
    // A row is no QObject, so the table registers the cell by id and knows it by its parent.
    return nullptr;
}

QWindow* FileRowAccessible::window() const
{
    return view_->window()->windowHandle();
}

QAccessibleInterface* FileRowAccessible::childAt(int /*x*/, int /*y*/) const
{
    return nullptr;
}

QAccessibleInterface* FileRowAccessible::parent() const
{
    return QAccessible::queryAccessibleInterface(view_);
}

QAccessibleInterface* FileRowAccessible::child(int /*index*/) const
{
    return nullptr;
}

int FileRowAccessible::childCount() const
{
    return 0;
}

int FileRowAccessible::indexOfChild(const QAccessibleInterface* /*child*/) const
{
    return -1;
}

QString FileRowAccessible::text(QAccessible::Text t) const
{
    const QModelIndex index = Index();
    if (!index.isValid()) {
        return {};
    }
    switch (t) {
    case QAccessible::Name: {
        const QString text = index.data(Qt::AccessibleTextRole).toString();
        // A model that gives no text for reading aloud still gets its displayed text read.
        return text.isEmpty() ? index.data(Qt::DisplayRole).toString() : text;
    }
    case QAccessible::Description:
        return index.data(Qt::AccessibleDescriptionRole).toString();
    default:
        return {};
    }
}

void FileRowAccessible::setText(QAccessible::Text /*t*/, const QString& /*text*/)
{
}

QRect FileRowAccessible::rect() const
{
    const QRect local = view_->visualRect(Index());
    if (!local.isValid()) {
        return {};
    }
    // visualRect counts from the viewport's corner, so only the position needs mapping. With the
    // viewport at (100, 200) on screen, a row at (0, 40) is reported at (100, 240).
    return QRect(view_->viewport()->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::Role FileRowAccessible::role() const
{
    return QAccessible::Cell;
}

QAccessible::State FileRowAccessible::state() const
{
    QAccessible::State state;
    const QModelIndex index = Index();
    if (!index.isValid()) {
        state.invalid = true;
        return state;
    }
    state.selectable = true;
    state.focusable = true;
    state.multiSelectable = view_->selectionMode() == QAbstractItemView::ExtendedSelection ||
                            view_->selectionMode() == QAbstractItemView::MultiSelection;
    state.extSelectable = view_->selectionMode() == QAbstractItemView::ExtendedSelection;
    state.selected = isSelected();
    state.focused = view_->hasFocus() && view_->currentIndex() == index;
    state.active = state.focused;
    const QRect shown = view_->visualRect(index);
    // A row partly in sight counts as visible: in a viewport 200 pixels high, one starting at 190
    // does, one starting at 200 does not.
    state.invisible = !shown.intersects(view_->viewport()->rect());
    state.offscreen = state.invisible;
    return state;
}

bool FileRowAccessible::isSelected() const
{
    return view_->selectionModel() != nullptr && view_->selectionModel()->isSelected(Index());
}

QList<QAccessibleInterface*> FileRowAccessible::columnHeaderCells() const
{
    return {};
}

QList<QAccessibleInterface*> FileRowAccessible::rowHeaderCells() const
{
    return {};
}

int FileRowAccessible::columnIndex() const
{
    return 0;
}

int FileRowAccessible::rowIndex() const
{
    return row_;
}

int FileRowAccessible::columnExtent() const
{
    return 1;
}

int FileRowAccessible::rowExtent() const
{
    return 1;
}

QAccessibleInterface* FileRowAccessible::table() const
{
    // The table is the cell's parent, so both calls lead to the same interface.
    return parent();
}

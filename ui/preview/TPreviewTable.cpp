#include "ui/preview/TPreviewTable.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QTimer>

TPreviewTable::TPreviewTable(QWidget* parent) : QTableView(parent)
{
}

void TPreviewTable::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Qt's table tells every new current cell as the focus, focused or not.
    if (hasFocus() && !quiet_) {
        QTableView::currentChanged(current, previous);
    } else {
        QAbstractItemView::currentChanged(current, previous);
    }
}

void TPreviewTable::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    // A reader says the table and not its current row as the focus comes:
    // the row is told once the focus has settled.
    TellCurrentRowSoon();
}

void TPreviewTable::SetCurrentAndTell(const QModelIndex& index)
{
    quiet_ = true;
    setCurrentIndex(index);
    quiet_ = false;
    TellCurrentRowSoon();
}

void TPreviewTable::TellCurrentRowSoon()
{
    QTimer::singleShot(0, this, &TPreviewTable::TellCurrentRow);
}

void TPreviewTable::TellCurrentRow()
{
    const QModelIndex current = currentIndex();
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(this);
    QAccessibleTableInterface* cells = table != nullptr ? table->tableInterface() : nullptr;
    if (!hasFocus() || !current.isValid() || cells == nullptr) {
        return;
    }
    if (QAccessibleInterface* cell = cells->cellAt(current.row(), current.column())) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(table->indexOfChild(cell));
        QAccessible::updateAccessibility(&focus);
    }
}

#pragma once

#include <QAccessibleInterface>

class QAbstractItemView;

// One row of the file list as assistive technology sees it: a cell of the
// list's one column, read as the row shows it (its name, then its date).
// Made only for the rows a reader asks for; the list's interface owns them.
class FileRowAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    FileRowAccessible(QAbstractItemView* view, int row);

    void* interface_cast(QAccessible::InterfaceType t) override;
    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;

    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    int columnIndex() const override;
    int rowIndex() const override;
    int columnExtent() const override;
    int rowExtent() const override;
    QAccessibleInterface* table() const override;

private:
    QModelIndex Index() const;

    QAbstractItemView* view_;
    int row_;
};

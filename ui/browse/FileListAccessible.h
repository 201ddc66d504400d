#pragma once

#include <QAccessibleWidget>
#include <QHash>

class QAbstractItemView;

// The file list as assistive technology sees it: a table of one column with
// no headers, one cell a row, made only for the rows a reader asks for.
// Qt's list interface has Orca walk every row of a list to count it, 20 to
// 30 seconds of silence for 20,000 files; a table tells its size at once.
// Child i is row i, as the view numbers rows in its own focus and
// selection events.
class FileListAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit FileListAccessible(QAbstractItemView* view);
    ~FileListAccessible() override;

    void* interface_cast(QAccessible::InterfaceType t) override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    QAccessibleInterface* caption() const override;
    QAccessibleInterface* summary() const override;
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int column) override;
    bool unselectRow(int row) override;
    bool unselectColumn(int column) override;
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

private:
    QAbstractItemView* View() const;
    void ForgetRows();

    // The rows handed out so far, by row.
    mutable QHash<int, QAccessible::Id> rows_;
};

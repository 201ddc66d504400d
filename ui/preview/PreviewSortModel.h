#pragma once

#include <QSortFilterProxyModel>

class PreviewModel;

// The preview's rows as the table shows them: in list order or sorted by a
// column, all of them or only the files that change. Each cell is read by
// assistive technology with its column's name before its text, so that the
// two times of a row and where the new one came from can be told apart by
// ear.
class PreviewSortModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit PreviewSortModel(PreviewModel* rows, QObject* parent = nullptr);

    // Only the rows that get another time.
    void SetChangesOnly(bool only);
    bool ChangesOnly() const { return changesOnly_; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    PreviewModel* rows_;
    bool changesOnly_ = false;
};

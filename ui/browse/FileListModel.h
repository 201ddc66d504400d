#pragma once

#include "core/names/NameList.h"
#include "ui/browse/BrowserItems.h"

#include <QAbstractListModel>

#include <memory>

class BrowsingSession;

// The files of the session's listing, as raw bytes in one packed list shared
// with the session, and their last-write times, read only for the rows asked
// for. Display texts are made only when a row is painted, so a huge folder
// costs its bytes and an offset a name.
class FileListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // One column, the file: its date is part of the row (LastWriteTextRole),
    // so that a screen reader reads each row as one item, name and date.
    enum Column : int { NameColumn = 0 };
    static constexpr int kItemHeight = BrowserItems::kRowHeight;

    explicit FileListModel(BrowsingSession& session, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void TakeListing();
    QString LastWriteText(int row) const;

    BrowsingSession& session_;
    std::shared_ptr<const NameList> names_;
};

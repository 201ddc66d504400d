#pragma once

#include "core/NameList.h"

#include <QAbstractListModel>

// The names shown in the file list, kept as raw bytes in one packed list.
// Display texts are decoded only when a row is painted, so a huge folder
// costs its bytes and an offset a name.
class FileListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kItemHeight = 18;

    explicit FileListModel(QObject* parent = nullptr);

    void SetNames(NameList names);
    const NameList& Names() const { return names_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    NameList names_;
};

#pragma once

#include <QAbstractListModel>

#include <string>
#include <vector>

// The names shown in the file list, kept as raw bytes. Display texts are
// decoded only when a row is painted, so a huge folder costs one vector.
class FileListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kItemHeight = 18;

    explicit FileListModel(QObject* parent = nullptr);

    void SetNames(std::vector<std::string> names);
    const std::vector<std::string>& Names() const { return names_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<std::string> names_;
};

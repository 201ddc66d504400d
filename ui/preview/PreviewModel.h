#pragma once

#include "core/plans/PreviewRow.h"

#include <QAbstractTableModel>

#include <cstddef>
#include <string>
#include <vector>

// The rows of a preview as they are read, in list order: each file's name,
// its time now, the time it would get and where that came from.
class PreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn, CurrentColumn, TargetColumn, SourceColumn, ColumnCount };

    // What a row shows: its cells and whether it changes.
    struct Shown {
        QString cells[ColumnCount];
        bool changes = false;
    };
    // Rows and what they show, one for one.
    struct Batch {
        std::vector<PreviewRow> rows;
        std::vector<Shown> shown;
    };

    explicit PreviewModel(QObject* parent = nullptr);

    // Rows with what they show; on any thread, so that a large preview's
    // rows are made where they are read, not on the window's thread.
    static Batch BatchOf(std::vector<PreviewRow> rows);

    // A tree's folders, by their paths below its root, which go before the
    // names of their rows; before any row of a tree comes.
    void SetFolders(const std::vector<std::string>& paths);
    // Rows read since the last batch, after those already there.
    void Append(Batch batch);
    // The row's name as shown: a tree's file by its path below the root.
    QString NameText(std::size_t row) const;
    const std::vector<PreviewRow>& Rows() const { return rows_; }

    // Files that would get another time, and files left as they are.
    std::size_t ChangeCount() const { return changes_; }
    std::size_t StayCount() const { return rows_.size() - changes_ - folders_; }
    // Rows that are folders of a tree left out, not files.
    std::size_t FolderCount() const { return folders_; }

    // A row changes when it has a new time and that differs from the one it has.
    static bool Changes(const PreviewRow& row);
    // What the 取得元 column says of a row.
    static QString SourceText(const PreviewRow& row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    static Shown ShownOf(const PreviewRow& row);

    static QString CellText(const PreviewRow& row, int column);

    std::vector<PreviewRow> rows_;
    std::vector<Shown> shown_;  // one for each row
    // A tree's folders below its root, raw and as shown.
    std::vector<std::string> folderPaths_;
    std::vector<QString> folderTexts_;
    std::size_t changes_ = 0;
    std::size_t folders_ = 0;
};

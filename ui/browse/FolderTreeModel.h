#pragma once

#include "core/names/NameList.h"
#include "ui/browse/BrowserItems.h"

#include <QAbstractItemModel>
#include <QIcon>

#include <memory>
#include <string>
#include <vector>

class BrowsingSession;

// The folder tree over raw-byte paths: the root, each folder on the way down
// to the current one (all open), and the current folder's subfolders (closed).
// Every node is numbered, so an index is a number and needs no allocation:
// the folders on the path first, root = 0, then the subfolders shown.
class FolderTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    static constexpr int kItemHeight = BrowserItems::kRowHeight;
    // Each node's depth below the root, which the delegate indents by.
    static constexpr int kLevelRole = BrowserItems::LevelRole;

    // Shows the session's folder and follows it and its hidden-folder flag.
    explicit FolderTreeModel(BrowsingSession& session, QObject* parent = nullptr);

    const std::string& Directory() const { return directory_; }
    // The full path of the folder at index, raw bytes.
    std::string PathOf(const QModelIndex& index) const;
    // The root, each folder below it on the way to the current one, and the current one.
    std::vector<QModelIndex> OpenFolders() const;
    QModelIndex CurrentFolder() const;
    int Level(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Span {
        std::size_t begin;
        std::size_t end;
    };

    // Shows directory (a full path) with the given subfolders, sorted; hidden
    // ones are kept and shown only while hidden folders are shown.
    void SetFolder(std::string directory, std::shared_ptr<const NameList> subfolders);
    void SetShowHidden(bool show);
    void Rebuild();
    std::size_t Depth() const { return path_.size(); }
    bool IsOnPath(quintptr node) const { return node < Depth(); }
    std::string_view NameOf(quintptr node) const;

    std::string directory_;
    std::vector<Span> path_;  // each folder's name within directory_; the root's is empty
    std::shared_ptr<const NameList> subfolders_ = std::make_shared<const NameList>();
    std::vector<std::uint32_t> shown_;  // the subfolders listed, as indices into subfolders_
    bool showHidden_ = false;
    // Our own folder pictures: the style's would search the icon theme on disk.
    QIcon openIcon_;
    QIcon closedIcon_;
};

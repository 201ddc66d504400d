/*
 * Turns a folder path and the list of its subfolders into a tree of numbered nodes. A session
 * signal reaches SetFolder or SetShowHidden, which call Rebuild inside a model reset to cut the
 * path into spans and choose the subfolders listed. The other methods mostly do arithmetic on a
 * node number: below Depth() it is a folder on the path, from Depth() on an entry of shown_. An
 * index therefore means something only until the next reset.
 */
#include "ui/browse/FolderTreeModel.h"

#include "ui/browse/BrowsingSession.h"
#include "ui/widgets/DisplayName.h"
#include "ui/widgets/PlainToolTip.h"

#include <QIcon>
#include <QSize>

FolderTreeModel::FolderTreeModel(BrowsingSession& session, QObject* parent)
    : QAbstractItemModel(parent), openIcon_(QStringLiteral(":/glyphs/folder-open.svg")),
      closedIcon_(QStringLiteral(":/glyphs/folder-closed.svg"))
{
    connect(&session, &BrowsingSession::FolderShown, this,
            [this, &session] { SetFolder(session.Directory(), session.Subfolders()); });
    connect(&session, &BrowsingSession::ShowHiddenChanged, this, &FolderTreeModel::SetShowHidden);
    // The signal tells of later changes only, so the flag's present value is fetched once.
    SetShowHidden(session.ShowHidden());
}

void FolderTreeModel::SetFolder(std::string directory, std::shared_ptr<const NameList> subfolders)
{
    // The same number can name another folder afterwards: node 2 is the first subfolder shown
    // under "/usr", but "lib" under "/usr/lib".
    beginResetModel();
    directory_ = std::move(directory);
    subfolders_ = std::move(subfolders);
    Rebuild();
    endResetModel();
}

void FolderTreeModel::SetShowHidden(bool show)
{
    // A needless reset would cost the view its selection and its expanded rows.
    if (show == showHidden_) {
        return;
    }
    beginResetModel();
    showHidden_ = show;
    Rebuild();
    endResetModel();
}

// Call only between beginResetModel and endResetModel. "/usr/lib" gives the spans {0,0}, {1,4} and
// {5,8}, so Depth() is 3 and the subfolders shown start at node 3.
void FolderTreeModel::Rebuild()
{
    path_.clear();
    shown_.clear();
    // Without a directory there is no node at all, not even the root.
    if (directory_.empty()) {
        return;
    }
    path_.push_back({0, 0});
    for (std::size_t start = 1; start < directory_.size();) {
        std::size_t end = directory_.find('/', start);
        if (end == std::string::npos) {
            end = directory_.size();
        }
        // A doubled or trailing slash encloses no name and makes no node.
        if (end > start) {
            path_.push_back({start, end});
        }
        start = end + 1;
    }
    const NameList& subfolders = *subfolders_;
    shown_.reserve(subfolders.Size());
    for (std::uint32_t i = 0; i < subfolders.Size(); ++i) {
        // front() needs a name that is not empty.
        if (showHidden_ || subfolders[i].front() != '.') {
            shown_.push_back(i);
        }
    }
}

std::string_view FolderTreeModel::NameOf(quintptr node) const
{
    if (IsOnPath(node)) {
        const Span& span = path_[node];
        return node == 0 ? std::string_view("/")
                         : std::string_view(directory_).substr(span.begin, span.end - span.begin);
    }
    // With Depth() 3, node 4 is shown_[1], which in turn is an index into subfolders_.
    return (*subfolders_)[shown_[node - Depth()]];
}

std::string FolderTreeModel::PathOf(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return {};
    }
    const quintptr node = index.internalId();
    if (IsOnPath(node)) {
        return node == 0 ? std::string("/") : directory_.substr(0, path_[node].end);
    }
    // The root already is the slash: its subfolder must become "/usr", not "//usr".
    std::string path = directory_ == "/" ? std::string() : directory_;
    path += '/';
    path += NameOf(node);
    return path;
}

std::vector<QModelIndex> FolderTreeModel::OpenFolders() const
{
    // Ordered from the root down, so the current folder is last and its parent just before it.
    std::vector<QModelIndex> folders;
    for (quintptr node = 0; node < Depth(); ++node) {
        folders.push_back(createIndex(0, 0, node));
    }
    return folders;
}

QModelIndex FolderTreeModel::CurrentFolder() const
{
    return Depth() == 0 ? QModelIndex() : createIndex(0, 0, Depth() - 1);
}

int FolderTreeModel::Level(const QModelIndex& index) const
{
    const quintptr node = index.internalId();
    return static_cast<int>(IsOnPath(node) ? node : Depth());
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // This also refuses children of a closed folder, as rowCount gives 0 for it.
    if (row < 0 || column != 0 || row >= rowCount(parent)) {
        return {};
    }
    if (!parent.isValid()) {
        return createIndex(row, 0, quintptr(0));
    }
    const quintptr node = parent.internalId();
    if (node + 1 < Depth()) {
        return createIndex(0, 0, node + 1);
    }
    // The reverse of NameOf's subtraction: row 1 below a path of Depth() 3 is node 4.
    return createIndex(row, 0, Depth() + static_cast<quintptr>(row));
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid()) {
        return {};
    }
    const quintptr node = child.internalId();
    if (node == 0) {
        return {};
    }
    // Every folder on the path is the only child of the one above it.
    return createIndex(0, 0, IsOnPath(node) ? node - 1 : Depth() - 1);
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid()) {
        return Depth() == 0 ? 0 : 1;
    }
    if (parent.column() != 0) {
        return 0;
    }
    const quintptr node = parent.internalId();
    if (node + 1 < Depth()) {
        return 1;
    }
    // Only the current folder, the last on the path, lists subfolders.
    return node + 1 == Depth() ? static_cast<int>(shown_.size()) : 0;
}

int FolderTreeModel::columnCount(const QModelIndex& /*parent*/) const
{
    return 1;
}

bool FolderTreeModel::hasChildren(const QModelIndex& parent) const
{
    // A closed folder may hold folders of its own: it is not a leaf.
    if (parent.isValid() && !IsOnPath(parent.internalId())) {
        return true;
    }
    return rowCount(parent) > 0;
}

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) {
        return {};
    }
    const quintptr node = index.internalId();
    switch (role) {
    case Qt::DisplayRole:
        return DisplayName(NameOf(node));
    case Qt::ToolTipRole:
        return PlainToolTip(ExactName(NameOf(node)));
    case Qt::DecorationRole: {
        return IsOnPath(node) ? openIcon_ : closedIcon_;
    }
    // Counted from 1, while kLevelRole counts from 0.
    case Qt::AccessibleDescriptionRole:
        // Screen readers get the level here as well: the bridge of this Qt
        // version passes neither levels nor parents of tree items on.
        return QStringLiteral("階層 %1").arg(Level(index) + 1);
    case Qt::SizeHintRole:
        return QSize(0, kItemHeight);
    case kLevelRole:
        return Level(index);
    default:
        return {};
    }
}

QVariant FolderTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        return QStringLiteral("フォルダ");
    }
    return {};
}

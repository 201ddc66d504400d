#include "ui/browse/BrowsingSession.h"

#include "ui/browse/ListingTimes.h"

#include <QString>

#include <algorithm>
#include <unordered_map>

namespace {

// The folders above path, nearest first, down to the root.
std::vector<std::string> AncestorsOf(const std::string& path)
{
    std::vector<std::string> ancestors;
    for (std::string folder = path; folder != "/" && !folder.empty();) {
        folder = ParentOf(folder);
        ancestors.push_back(folder);
    }
    return ancestors;
}

const std::shared_ptr<const NameList> kNoFiles = std::make_shared<const NameList>();
const std::string kNoDirectory;

}  // namespace

BrowsingSession::BrowsingSession(FolderReadFunction read, QObject* parent)
    : QObject(parent), reader_(std::make_unique<FolderReader>(std::move(read)))
{
}

BrowsingSession::~BrowsingSession() = default;

const std::string& BrowsingSession::ListingDirectory() const
{
    return listing_ ? listing_->directory : kNoDirectory;
}

const std::shared_ptr<const NameList>& BrowsingSession::SharedFiles() const
{
    return listing_ ? listing_->files : kNoFiles;
}

void BrowsingSession::Open(std::vector<std::string> candidates)
{
    if (candidates.empty()) {
        return;
    }
    dropNames_.clear();
    pendingFolder_ = candidates;
    ShowPending(candidates.front());
    FolderQuery query;
    query.candidates = std::move(candidates);
    query.mask = mask_;
    Read(ReadKind::Folder, std::move(query));
}

void BrowsingSession::SetMask(std::string mask)
{
    if (mask == mask_) {
        return;
    }
    mask_ = std::move(mask);
    Reread();
}

void BrowsingSession::Refresh()
{
    Reread();
}

void BrowsingSession::Reread()
{
    dropNames_.clear();
    FolderQuery query;
    query.mask = mask_;
    if (pendingFolder_) {
        // The folder asked for is still being read: read that one again,
        // never the one it is about to replace.
        query.candidates = *pendingFolder_;
        Read(ReadKind::Folder, std::move(query));
    } else if (!lastRead_.path.empty()) {
        query.candidates = {lastRead_.path};
        Read(ReadKind::Reread, std::move(query));
    }
}

void BrowsingSession::OpenDropped(std::vector<std::string> paths)
{
    if (paths.empty()) {
        return;
    }
    // Names in the first one's folder are the ones to select; whether that
    // first one is a folder is learnt on the reader's thread.
    const std::string folder = ParentOf(paths.front());
    std::vector<std::string> names;
    bool otherFolders = false;
    for (const std::string& path : paths) {
        if (ParentOf(path) == folder && path.size() > folder.size()) {
            names.push_back(path.substr(folder == "/" ? 1 : folder.size() + 1));
        } else {
            otherFolders = true;
        }
    }
    FolderQuery query;
    query.mask = mask_;
    query.dropped = paths.front();
    query.droppedNames = names;
    pendingFolder_ = std::vector<std::string>{folder};
    ShowPending(folder);
    Read(ReadKind::Drop, std::move(query));
    dropNames_ = std::move(names);
    if (otherFolders) {
        emit DropTookOneFolder();
    }
}

void BrowsingSession::SetShowHidden(bool show)
{
    if (show == showHidden_) {
        return;
    }
    showHidden_ = show;
    emit ShowHiddenChanged(show);
}

void BrowsingSession::ShowPending(const std::string& folder)
{
    // The path to a folder needs nothing from the folder itself: the tree
    // shows it now, and its subfolders once they are read.
    if (tree_.path == folder) {
        tree_.pending = true;
        return;
    }
    tree_ = TreeFolder{folder, std::make_shared<const NameList>(), 0, true};
    emit FolderShown();
}

void BrowsingSession::Read(ReadKind kind, FolderQuery query, std::optional<FolderFailure> lost)
{
    // The old files go at once: nothing can be selected or changed from a
    // list that is about to change, and a huge list is not held twice.
    listing_.reset();
    emit ListingCleared();
    FolderReader::Located located;
    if (kind == ReadKind::Drop) {
        located = [this](const std::string& folder) {
            pendingFolder_ = std::vector<std::string>{folder};
            ShowPending(folder);
        };
    }
    reader_->Start(
        std::move(query),
        [this, kind, lost = std::move(lost)](FolderContents& contents) mutable { Finish(kind, contents, lost); },
        std::move(located));
}

void BrowsingSession::Finish(ReadKind kind, FolderContents& contents, std::optional<FolderFailure> lost)
{
    std::vector<std::string> selectNames = std::move(dropNames_);
    dropNames_.clear();
    pendingFolder_.reset();
    std::vector<FolderFailure> failures = std::move(contents.failures);
    if (contents.directory.empty()) {
        if (!FinishUnread(kind, failures, lost)) {
            return;  // a read of the folders above has started; it reports
        }
    } else {
        if (contents.maskWidened) {
            mask_ = "*.*";
            emit MaskChanged(QString::fromStdString(mask_));
        }
        auto subfolders = std::make_shared<const NameList>(std::move(contents.directories));
        if (kind != ReadKind::Reread) {
            lastRead_ = TreeFolder{contents.directory, std::move(subfolders), contents.device, false};
            tree_ = lastRead_;
            emit FolderShown();
            emit FolderRead();
        } else {
            const bool volumeRemoved = contents.device != lastRead_.device;
            if (volumeRemoved) {
                // Read on another volume than before: the one it was on has
                // been unmounted, and this is the folder it was mounted on.
                failures.push_back({contents.directory, 0, contents.directory, true});
            }
            if (volumeRemoved || *subfolders != *lastRead_.subfolders) {
                lastRead_.subfolders = std::move(subfolders);
                lastRead_.device = contents.device;
                tree_ = lastRead_;
                emit FolderShown();
            }
        }
        SetListing(contents.directory, std::move(contents.files), std::move(contents.fileLinks));
        if (!contents.droppedFolder && !selectNames.empty()) {
            SelectDropped(std::move(selectNames));
        }
    }
    if (lost) {
        // Only the folder that was shown is reported; those above it that
        // went with it are not.
        lost->shownInstead = contents.directory;
        failures = {*lost};
    }
    emit ReadFinished();
    if (!failures.empty()) {
        emit ReadFailed(failures);
    }
}

bool BrowsingSession::FinishUnread(ReadKind kind, std::vector<FolderFailure>& failures,
                                   std::optional<FolderFailure>& lost)
{
    if (kind == ReadKind::Reread && !lost && !failures.empty()) {
        // The folder shown has gone, or can no longer be read: the nearest
        // one above it that can be read is shown instead.
        std::vector<std::string> above = AncestorsOf(lastRead_.path);
        if (!above.empty()) {
            FolderQuery query;
            query.mask = mask_;
            query.candidates = above;
            pendingFolder_ = std::move(above);
            ShowPending(query.candidates.front());
            Read(ReadKind::Folder, std::move(query), failures.front());
            return false;
        }
    }
    if (kind != ReadKind::Reread && !lost && !lastRead_.path.empty()) {
        // The tree goes back to the folder it showed, and the list shows that
        // folder again (should it be gone too, that read says so).
        tree_ = lastRead_;
        emit FolderShown();
        FolderQuery query;
        query.mask = mask_;
        query.candidates = {lastRead_.path};
        Read(ReadKind::Reread, std::move(query));
        // Reported once that read is under way: a message box waits for the user.
        emit ReadFinished();
        if (!failures.empty()) {
            emit ReadFailed(failures);
        }
        return false;
    }
    // Nothing shown can be read, not even the root.
    lastRead_ = TreeFolder{};
    tree_ = lastRead_;
    emit FolderShown();
    SetListing(std::string(), {}, {});
    return true;
}

void BrowsingSession::SelectDropped(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    std::vector<int> rows;
    const NameList& files = Files();
    for (std::size_t row = 0; row < files.Size(); ++row) {
        if (std::binary_search(names.begin(), names.end(), files[row])) {
            rows.push_back(static_cast<int>(row));
        }
    }
    emit SelectionWanted(rows);
}

void BrowsingSession::SetListing(std::string directory, NameList files, NameList fileLinks)
{
    auto names = std::make_shared<const NameList>(std::move(files));
    auto times = std::make_unique<ListingTimes>(directory, names);
    connect(times.get(), &ListingTimes::TimesRead, this, &BrowsingSession::TimesChanged);
    listing_.emplace(Listing{std::move(directory), std::move(names), std::move(fileLinks), std::move(times)});
    emit FilesRead();
}

namespace {

// Whether name is among names kept in byte order.
bool IsAmong(const NameList& sorted, std::string_view name)
{
    std::size_t low = 0;
    std::size_t high = sorted.Size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (sorted[middle] < name) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low < sorted.Size() && sorted[low] == name;
}

}  // namespace

Selection BrowsingSession::SelectionOf(const std::vector<int>& rows) const
{
    Selection selection;
    if (!listing_ || rows.empty()) {
        return selection;
    }
    selection.files = FileSet(listing_->directory);
    const NameList& files = *listing_->files;
    const NameList& links = listing_->fileLinks;
    selection.files.Reserve(rows.size(), rows.size() * 16);
    for (const int row : rows) {
        if (row < 0 || static_cast<std::size_t>(row) >= files.Size()) {
            continue;
        }
        const std::string_view name = files[static_cast<std::size_t>(row)];
        selection.files.Add(name, !links.Empty() && IsAmong(links, name));
    }
    return selection;
}

template <class Visit>
void BrowsingSession::ForEachListed(const std::string& directory, const NameList& names, std::size_t count, Visit visit)
{
    std::string folder = directory;
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    if (!listing_ || folder != listing_->directory || names.Empty()) {
        return;
    }
    const NameList& files = *listing_->files;
    int first = -1;
    int last = -1;
    const auto atRow = [&](std::size_t row, std::size_t index) {
        visit(*listing_->times, static_cast<int>(row), index);
        first = first < 0 ? static_cast<int>(row) : std::min(first, static_cast<int>(row));
        last = std::max(last, static_cast<int>(row));
    };
    // A run's names come in list order (a selection is taken row by row), so
    // one walk along both finds their rows without hashing a million names
    // on the window's thread. A name the walk does not find (the list was
    // read again meanwhile) leaves the rest to a lookup.
    std::size_t next = 0;
    std::size_t row = 0;
    for (; next < count; ++next) {
        while (row < files.Size() && files[row] != names[next]) {
            ++row;
        }
        if (row == files.Size()) {
            break;
        }
        atRow(row++, next);
    }
    if (next < count) {
        std::unordered_map<std::string_view, std::size_t> known;
        known.reserve(count - next);
        for (std::size_t i = next; i < count; ++i) {
            known[names[i]] = i;
        }
        for (std::size_t listed = 0; listed < files.Size(); ++listed) {
            if (const auto found = known.find(files[listed]); found != known.end()) {
                atRow(listed, found->second);
            }
        }
    }
    if (first >= 0) {
        emit TimesChanged(first, last);
    }
}

void BrowsingSession::ApplyTimes(const std::string& directory, const NameList& names,
                                 const std::vector<FileTime>& times)
{
    ForEachListed(directory, names, std::min(names.Size(), times.size()),
                  [&](ListingTimes& shown, int row, std::size_t index) { shown.Set(row, times[index].seconds); });
}

void BrowsingSession::RereadTimes(const std::string& directory, const NameList& names)
{
    ForEachListed(directory, names, names.Size(), [](ListingTimes& shown, int row, std::size_t) { shown.Forget(row); });
}

#include "ui/browse/BrowsingSession.h"

#include "ui/browse/ListingTimes.h"

#include <QString>

#include <algorithm>
#include <unordered_map>

BrowsingSession::BrowsingSession(FolderReadFunction read, QObject* parent)
    : QObject(parent), reader_(std::make_unique<FolderReader>(std::move(read))),
      subfolders_(std::make_shared<const NameList>()), files_(std::make_shared<const NameList>())
{
}

BrowsingSession::~BrowsingSession() = default;

void BrowsingSession::Open(std::vector<std::string> candidates)
{
    dropNames_.clear();
    pendingFolder_ = candidates;
    FolderQuery query;
    query.candidates = std::move(candidates);
    query.mask = mask_;
    StartRead(std::move(query), true);
}

void BrowsingSession::SetMask(std::string mask)
{
    if (mask == mask_) {
        return;
    }
    mask_ = std::move(mask);
    Reread(false);
}

void BrowsingSession::Refresh()
{
    Reread(true);
}

void BrowsingSession::Reread(bool folderToo)
{
    dropNames_.clear();
    FolderQuery query;
    query.mask = mask_;
    if (pendingFolder_) {
        // The folder asked for is still being read: read that one again,
        // never the one it is about to replace.
        query.candidates = *pendingFolder_;
    } else if (!directory_.empty()) {
        query.candidates = {directory_};
        query.wantDirectories = folderToo;
    } else {
        return;  // nothing listed yet, nothing asked for
    }
    StartRead(std::move(query), true);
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
    StartRead(std::move(query), true);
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

void BrowsingSession::StartRead(FolderQuery query, bool report)
{
    // The old files go at once: nothing can be selected or changed from a
    // list that is about to change, and a huge list is not held twice.
    complete_ = false;
    times_.reset();
    files_ = std::make_shared<const NameList>();
    emit ListingCleared();
    FolderQuery asked = query;
    reader_->Start(std::move(query), [this, asked = std::move(asked), report](FolderContents& contents) {
        Finish(asked, report, contents);
    });
}

void BrowsingSession::Finish(const FolderQuery& query, bool report, FolderContents& contents)
{
    const bool folderRead = query.wantDirectories;
    std::vector<std::string> selectNames = std::move(dropNames_);
    dropNames_.clear();
    if (folderRead) {
        pendingFolder_.reset();
    }
    if (contents.directory.empty()) {
        if (folderRead && !directory_.empty()) {
            // The tree stays where it was, and the list shows that folder
            // again (the error about to be shown is enough, should it be gone too).
            FolderQuery again;
            again.candidates = {directory_};
            again.wantDirectories = false;
            again.mask = mask_;
            StartRead(std::move(again), false);
        } else {
            SetListing(folderRead ? std::string() : directory_, {});
        }
    } else {
        if (contents.maskWidened) {
            mask_ = "*.*";
            emit MaskChanged(QString::fromStdString(mask_));
        }
        if (folderRead) {
            directory_ = contents.directory;
            subfolders_ = std::make_shared<const NameList>(std::move(contents.directories));
            emit FolderRead();
        }
        SetListing(contents.directory, std::move(contents.files));
        if (!contents.droppedFolder && !selectNames.empty()) {
            std::sort(selectNames.begin(), selectNames.end());
            std::vector<int> rows;
            const NameList& files = *files_;
            for (std::size_t row = 0; row < files.Size(); ++row) {
                if (std::binary_search(selectNames.begin(), selectNames.end(), files[row])) {
                    rows.push_back(static_cast<int>(row));
                }
            }
            emit SelectionWanted(rows);
        }
    }
    if (folderRead) {
        emit ReadFinished();
    }
    if (report && !contents.failures.empty()) {
        emit ReadFailed(contents.failures);
    }
}

void BrowsingSession::SetListing(std::string directory, NameList files)
{
    listingDirectory_ = std::move(directory);
    files_ = std::make_shared<const NameList>(std::move(files));
    times_ = std::make_unique<ListingTimes>(listingDirectory_, files_);
    connect(times_.get(), &ListingTimes::TimesRead, this, &BrowsingSession::TimesChanged);
    complete_ = true;
    emit FilesRead();
}

Selection BrowsingSession::SelectionOf(const std::vector<int>& rows) const
{
    Selection selection;
    if (!complete_ || rows.empty()) {
        return selection;
    }
    selection.directory = listingDirectory_;
    // '/' never occurs inside a multi-byte UTF-8 sequence, so the last byte
    // is the last character here.
    if (selection.directory.empty() || selection.directory.back() != '/') {
        selection.directory.push_back('/');
    }
    const NameList& files = *files_;
    selection.names.Reserve(rows.size(), rows.size() * 16);
    for (const int row : rows) {
        if (row >= 0 && static_cast<std::size_t>(row) < files.Size()) {
            selection.names.Add(files[static_cast<std::size_t>(row)]);
        }
    }
    return selection;
}

void BrowsingSession::ApplyTimes(const std::string& directory, const NameList& names,
                                 const std::vector<FileTime>& times)
{
    std::string folder = directory;
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    if (!complete_ || !times_ || folder != listingDirectory_ || names.Empty()) {
        return;
    }
    const NameList& files = *files_;
    const std::size_t count = std::min(names.Size(), times.size());
    int first = -1;
    int last = -1;
    const auto setRow = [&](std::size_t row, std::int64_t seconds) {
        times_->Set(static_cast<int>(row), seconds);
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
        setRow(row++, times[next].seconds);
    }
    if (next < count) {
        std::unordered_map<std::string_view, std::int64_t> known;
        known.reserve(count - next);
        for (std::size_t i = next; i < count; ++i) {
            known[names[i]] = times[i].seconds;
        }
        for (std::size_t listed = 0; listed < files.Size(); ++listed) {
            if (const auto found = known.find(files[listed]); found != known.end()) {
                setRow(listed, found->second);
            }
        }
    }
    if (first >= 0) {
        emit TimesChanged(first, last);
    }
}

#pragma once

#include "core/dates/FileTime.h"
#include "core/names/NameList.h"
#include "core/plans/Selection.h"
#include "ui/browse/FolderReader.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ListingTimes;

// One listing as the file list shows it: its folder, the names, their times.
// It is there whole, or not at all while its files are being read.
struct Listing {
    std::string directory;
    std::shared_ptr<const NameList> files;
    NameList fileLinks;                   // the files that are links to a file, in byte order
    std::unique_ptr<ListingTimes> times;  // read lazily, for the rows on screen
};

// The one owner of what the browser shows: the current folder and its
// subfolders, the mask, whether hidden folders show, the files listed and
// their times, and the reads under way. The folder tree, the file list and
// the drive list observe it; the change command acts on its listing, so it
// can only act on what the list shows.
//
// Every request is one numbered read of its own: a newer one abandons the
// older (whose answer is dropped), and a read that never returns holds up
// neither another read nor the program's end. A folder asked for shows in
// the tree at once, down the path to it, its subfolders pending until read:
// should it never answer, the user still goes up or elsewhere.
class BrowsingSession : public QObject {
    Q_OBJECT
public:
    explicit BrowsingSession(FolderReadFunction read = ReadFolder, QObject* parent = nullptr);
    ~BrowsingSession() override;

    // The folder the tree shows, raw bytes: the one asked for while its read
    // is out; empty until the first is asked for.
    const std::string& Directory() const { return tree_.path; }
    // Its subfolders; none while they are being read.
    const std::shared_ptr<const NameList>& Subfolders() const { return tree_.subfolders; }
    // The subfolders of the folder shown are being read.
    bool IsFolderPending() const { return tree_.pending; }

    // Reads the first of the candidates that can be read and makes it current.
    // The files listed go at once; a folder that cannot be read is reported
    // and the tree goes back to where it was.
    void Open(std::vector<std::string> candidates);
    // Takes a new mask; the files are read again only when it differs.
    void SetMask(std::string mask);
    const std::string& Mask() const { return mask_; }
    // Reads again what is being read, or else the current folder.
    void Refresh();
    void SetShowHidden(bool show);
    bool ShowHidden() const { return showHidden_; }

    // Goes to what a file manager dropped (full paths, raw bytes): a folder
    // is opened; files: their folder, and once listed exactly they are
    // selected (the mask widened to "*.*" should it hide one). Only the first
    // one's folder is taken.
    void OpenDropped(std::vector<std::string> paths);

    // A folder read is under way.
    bool IsReading() const { return reader_->IsReading(); }
    // The listing shown; null while its files are being read.
    const Listing* CurrentListing() const { return listing_ ? &*listing_ : nullptr; }
    // The files of the listing are all in; false while they are being read.
    bool IsListComplete() const { return listing_.has_value(); }
    // The folder of the files listed; the change command's folder.
    const std::string& ListingDirectory() const;
    const NameList& Files() const { return *SharedFiles(); }
    const std::shared_ptr<const NameList>& SharedFiles() const;
    // The times of the files listed; none while they are being read.
    ListingTimes* Times() const { return listing_ ? listing_->times.get() : nullptr; }

    // The folder and the names of the given rows (ascending) of the listing,
    // taken at once; empty while the listing is incomplete.
    Selection SelectionOf(const std::vector<int>& rows) const;

    // Times known from elsewhere (a change just made, or taken back): the
    // listed files of that directory (with or without its trailing "/")
    // among names show them at once.
    void ApplyTimes(const std::string& directory, const NameList& names, const std::vector<FileTime>& times);
    // Times that may have changed behind the list's back (a run passed the
    // files over or gave up on one): read again.
    void RereadTimes(const std::string& directory, const NameList& names);

signals:
    // The listing has been emptied: its files are being read.
    void ListingCleared();
    // The tree is to show another folder, or the same one's subfolders have
    // changed (Directory(), Subfolders()).
    void FolderShown();
    // A new folder is current: it has been read.
    void FolderRead();
    // The files of the listing are in (maybe none).
    void FilesRead();
    // Folders that could not be read, to be reported in this order.
    void ReadFailed(const std::vector<FolderFailure>& failures);
    // After every folder read, whether it made a folder current or not.
    void ReadFinished();
    void ShowHiddenChanged(bool show);
    void MaskChanged(const QString& mask);
    // Rows of the listing to select (a drop), as sorted row numbers.
    void SelectionWanted(const std::vector<int>& rows);
    // The drop took only the first folder's files.
    void DropTookOneFolder();
    // Times of rows first to last are known now.
    void TimesChanged(int first, int last);

private:
    // What a read is for.
    enum class ReadKind {
        Folder,  // a folder asked for: the tree moves there once it is read
        Reread,  // the folder shown, again: a new mask or F5
        Drop,    // what a file manager dropped
    };
    struct TreeFolder {
        std::string path;
        std::shared_ptr<const NameList> subfolders = std::make_shared<const NameList>();
        std::uint64_t device = 0;  // the volume it was read on
        bool pending = false;
    };

    void Reread();
    void ShowPending(const std::string& folder);
    void Read(ReadKind kind, FolderQuery query, std::optional<FolderFailure> lost = {});
    void Finish(ReadKind kind, FolderContents& contents, std::optional<FolderFailure> lost);
    bool FinishUnread(ReadKind kind, std::vector<FolderFailure>& failures, std::optional<FolderFailure>& lost);
    void SelectDropped(std::vector<std::string> names);
    void SetListing(std::string directory, NameList files, NameList fileLinks);
    // Calls visit(times, row, index) for each of names (mostly in list order)
    // listed in directory, then tells which rows changed.
    template <class Visit>
    void ForEachListed(const std::string& directory, const NameList& names, std::size_t count, Visit visit);

    std::unique_ptr<FolderReader> reader_;
    TreeFolder tree_;      // what the tree shows
    TreeFolder lastRead_;  // the last folder read, where the tree goes back to should a read fail
    std::string mask_ = "*.*";
    bool showHidden_ = false;
    // The folder asked for while its read is out: a mask or F5 meanwhile reads it, not the old one.
    std::optional<std::vector<std::string>> pendingFolder_;
    // The files a drop asked to select, once listed.
    std::vector<std::string> dropNames_;
    std::optional<Listing> listing_;
};

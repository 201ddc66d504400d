#pragma once

#include "core/FileTime.h"
#include "core/NameList.h"
#include "core/Selection.h"
#include "ui/browse/FolderReader.h"

#include <QObject>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ListingTimes;

// The one owner of what the browser shows: the current folder and its
// subfolders, the mask, whether hidden folders show, the files listed and
// their times, and the reads under way. The folder tree, the file list and
// the drive list observe it; the change command acts on its listing, so it
// can only act on what the list shows.
//
// Every request is one numbered read of its own: a newer one abandons the
// older (whose answer is dropped), and a read that never returns holds up
// neither another read nor the program's end.
class BrowsingSession : public QObject {
    Q_OBJECT
public:
    explicit BrowsingSession(FolderReadFunction read = ReadFolder, QObject* parent = nullptr);
    ~BrowsingSession() override;

    // The folder the tree shows, raw bytes; empty until the first is read.
    const std::string& Directory() const { return directory_; }
    const std::shared_ptr<const NameList>& Subfolders() const { return subfolders_; }

    // Reads the first of the candidates that can be read and makes it current.
    // The files listed go at once; a folder that cannot be read is reported
    // and the tree stays where it was.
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
    // The files of the listing are all in; false while they are being read.
    bool IsListComplete() const { return complete_; }
    // The folder of the files listed; the change command's folder.
    const std::string& ListingDirectory() const { return listingDirectory_; }
    const NameList& Files() const { return *files_; }
    const std::shared_ptr<const NameList>& SharedFiles() const { return files_; }
    // The times of the files listed; none while they are being read.
    ListingTimes* Times() const { return times_.get(); }

    // The folder and the names of the given rows (ascending) of the listing,
    // taken at once; empty while the listing is incomplete.
    Selection SelectionOf(const std::vector<int>& rows) const;

    // Times known from elsewhere (a change just made, or taken back): the
    // listed files of that directory (with or without its trailing "/")
    // among names show them at once.
    void ApplyTimes(const std::string& directory, const NameList& names, const std::vector<FileTime>& times);

signals:
    // The listing has been emptied: its files are being read.
    void ListingCleared();
    // A new folder is current (Directory(), Subfolders()).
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
    void Reread(bool folderToo);
    void StartRead(FolderQuery query, bool report);
    void Finish(const FolderQuery& query, bool report, FolderContents& contents);
    void SetListing(std::string directory, NameList files);

    std::unique_ptr<FolderReader> reader_;
    std::string directory_;
    std::shared_ptr<const NameList> subfolders_;
    std::string mask_ = "*.*";
    bool showHidden_ = false;
    // The folder asked for while its read is out: a mask or F5 meanwhile reads it, not the old one.
    std::optional<std::vector<std::string>> pendingFolder_;
    // The files a drop asked to select, once listed.
    std::vector<std::string> dropNames_;
    std::string listingDirectory_;
    std::shared_ptr<const NameList> files_;
    std::unique_ptr<ListingTimes> times_;
    bool complete_ = true;
};

#pragma once

#include "core/NameList.h"

#include <QListView>

#include <string>
#include <vector>

class FileListModel;
class FolderReader;
class UserNotifier;

// The plain files of one directory that match a mask, sorted, without hidden
// files or directories. Several entries can be selected with Shift and Ctrl.
// Entries are read in the background; until they are in, the list is empty,
// says so, and counts as not complete.
class TFileListBox : public QListView {
    Q_OBJECT
public:
    explicit TFileListBox(UserNotifier& notifier, QWidget* parent = nullptr);

    const std::string& Directory() const { return directory_; }
    // Reads the entries of the new directory, keeping the mask.
    void SetDirectory(const std::string& directory);

    const std::string& Mask() const { return mask_; }
    // Reads the entries again only when the mask differs from the current one.
    void SetMask(const std::string& mask);

    // Reads the directory again; a directory that cannot be read is reported
    // unless told otherwise, and leaves the list empty.
    void Update(bool reportError = true);

    // For a caller that reads the directory itself (one pass for the folder
    // tree and this list): empties the list until ShowEntries gets the
    // returned ticket, and drops any read of the list's own still running.
    int BeginRead();
    // Shows the names of the plain files, as read for the ticket of the latest
    // BeginRead: already filtered by the mask and sorted. Older tickets are dropped.
    void ShowEntries(int ticket, const std::string& directory, NameList names);

    // False while entries are being read: the list holds none of them yet.
    bool IsListComplete() const { return complete_; }

    int Count() const;
    std::string Item(int index) const;
    bool IsSelected(int index) const;
    int SelectedCount() const;
    // The selected rows in display order, from the selection's ranges.
    std::vector<int> SelectedIndices() const;

signals:
    // The entries of a read are in (or its error was shown).
    void ListCompleted();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct RowRange {
        int top;
        int bottom;
    };
    std::vector<RowRange> SelectedRanges() const;

    UserNotifier& notifier_;
    FileListModel* model_;
    FolderReader* reader_;
    std::string directory_;
    std::string mask_ = "*.*";
    int ticket_ = 0;
    bool complete_ = true;
};

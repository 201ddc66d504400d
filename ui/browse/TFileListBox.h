#pragma once

#include "core/names/NameList.h"

#include <QListView>

#include <string>
#include <vector>

class BrowsingSession;
class FileListModel;
class FileRowDelegate;

// The plain files of the session's listing: those of its folder that match
// the mask, sorted, without hidden files or directories, each with its
// last-write time. Several entries can be selected with Shift and Ctrl.
// While the files are being read the list is empty, says so, and counts as
// not complete.
class TFileListBox : public QListView {
    Q_OBJECT
public:
    explicit TFileListBox(BrowsingSession& session, QWidget* parent = nullptr);

    // The folder of the files listed.
    const std::string& Directory() const;

    // False while entries are being read: the list holds none of them yet.
    bool IsListComplete() const;

    int SelectedCount() const;
    // The selected rows in display order, from the selection's ranges.
    std::vector<int> SelectedIndices() const;

signals:
    // The entries of a read are in.
    void ListCompleted();
    // The number of selected files changed; several changes in one go come
    // as one.
    void SelectionCountChanged(int count);
    // Enter in the list: the selection's date is to change.
    void ChangeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    struct RowRange {
        int top;
        int bottom;
    };
    std::vector<RowRange> SelectedRanges() const;
    void ShowState();
    void SelectRows(const std::vector<int>& rows);
    void SelectionMoved();
    // A complete list with nothing selected selects its current row (the
    // first when there is none).
    void SelectCurrentWhenNoneIs();
    // Tells the rows whether their dates take two lines, by the list's width.
    void SetCompactDates();

    BrowsingSession& session_;
    FileListModel* model_;
    FileRowDelegate* delegate_;
    bool countPending_ = false;
    int shownCount_ = 0;
};

#pragma once

#include "core/plans/PreviewJob.h"
#include "core/plans/RunResult.h"
#include "core/plans/Selection.h"

#include <QWidget>

#include <QList>
#include <QUrl>

#include <memory>
#include <string>
#include <vector>

class BrowsingSession;
class Clock;
class DateDialog;
class Platform;
class ProgressTracker;
class QLabel;
class QLineEdit;
class QMenu;
class QModelIndex;
class QPushButton;
class QPoint;
class RunController;
class TDirectoryListBox;
class TDriveComboBox;
class TFileListBox;
class TPanel;
class TProgressForm;
class TStatusLine;
class UserNotifier;

// The main window: a drive selector, a directory tree and a file list
// filtered by a mask; "変更" changes the date of the selected files and
// "閉じる" ends the program. The run controller reads and changes the files
// on workers, with a progress window when that takes a while; Ctrl+Z takes
// the last change back.
class TMainForm : public QWidget {
    Q_OBJECT
public:
    // The designed client area; the width is also the least the window keeps.
    static constexpr int kClientWidth = 472;
    static constexpr int kClientHeight = 460;

    // The platform is shared with the runs: a run stuck in a call that never
    // returns is left behind and keeps what it uses.
    TMainForm(UserNotifier& notifier, std::shared_ptr<Platform> platform, Clock& clock, QWidget* parent = nullptr);

    // The dialog 変更 shows; created after the window, as start-up does.
    void SetDateDialog(DateDialog* dialog);

    TPanel* Panel1;
    QLabel* Label2;
    TPanel* Panel2;
    TDriveComboBox* DriveComboBox1;
    TDirectoryListBox* DirectoryListBox1;
    QLabel* Label1;
    QLineEdit* Edit1;
    TPanel* Panel3;
    TFileListBox* FileListBox1;
    TPanel* Panel4;
    QPushButton* ChangeBitBtn;
    QPushButton* BitBtn1;
    // Short feedback left of 変更: the selection, how the last action ended.
    TStatusLine* StatusLine;

    // Shows how far a long run has got; hidden while none is going.
    TProgressForm* ProgressForm;

    std::string GetSelectFileName() const;

    // True while a change or a restore is going.
    bool IsRunning() const;

    // Lists the process's current directory (the root when it is gone).
    // Runs once, right after the window is first shown.
    void ListStartDirectory();

    // What the file list has selected, once its listing is complete.
    int SelectedCount() const;
    // The selected entries in display order.
    std::vector<int> SelectedIndices() const;

public slots:
    void ChangeBitBtnClick();
    void BitBtn1Click();
    void FormResize();
    void Edit1KeyDown(int key, Qt::KeyboardModifiers shift);
    // Gives the files of the last change their earlier times back.
    void UndoLastChange();
    // The file list's menu, at a point on the screen; opened by a key, its
    // first entry is current.
    void ShowFileMenu(const QPoint& at, bool byKey = false);
    // The menu at the file list's current row, as Shift+F10 and the Menu key open it.
    void ShowFileMenuByKey();
    // The folder tree's menu for the folder at index: the files of that
    // folder and every folder below it, on times of their own, and Ctrl+Z.
    void ShowFolderMenu(const QPoint& at, const QModelIndex& folder, bool byKey = false);
    void ShowFolderMenuByKey();
    // Times a run has just set: the listed files among names show them at once.
    void ShowFileTimes(const std::string& directory, const NameList& names, const std::vector<FileTime>& times);
    // Goes to the files or folder of a list of URLs (a drop from a file manager).
    void OpenDroppedUrls(const QList<QUrl>& urls);

signals:
    // A change or restore has ended and its messages have been shown.
    void RunFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void ShowSelectionCount(int count);
    Selection CurrentSelection() const;
    // Every file below the folder that the mask admits, as the tree shows folders.
    TreeQuery TreeBelow(const QModelIndex& folder) const;
    // Adds Ctrl+Z's entry to a menu, available only with a change to take back.
    void AddUndoAction(QMenu& menu);
    void ReportLater(const std::string& message);

    UserNotifier& notifier_;
    BrowsingSession* session_;
    bool startListed_ = false;
    // The question whether to stop a change and close is showing.
    bool askingToClose_ = false;
    ProgressTracker* progress_;
    RunController* runs_;
};

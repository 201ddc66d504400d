#pragma once

#include <QTreeView>

#include <string>
#include <vector>

class FolderReader;
class FolderTreeModel;
struct FolderContents;
class TFileListBox;
class UserNotifier;

// The current directory as a tree (the root, each ancestor, the directory
// itself) with its subdirectories below it, drawn like a list: every row
// indented by its level, no branch lines. Opening an entry (double click or
// Enter) makes it current and hands it to the file list; Backspace and
// Alt+Up go to the parent. Hidden directories are left out until Ctrl+H
// shows them. Directories are read in the background: the tree stays as it
// was until the new one is read.
class TDirectoryListBox : public QTreeView {
    Q_OBJECT
public:
    static constexpr int kItemHeight = 18;

    TDirectoryListBox(UserNotifier& notifier, QWidget* parent = nullptr);

    // The file list that follows this list's directory.
    void SetFileList(TFileListBox* fileList);

    // The current directory as a full path, raw bytes.
    const std::string& Directory() const;
    // Starts reading the directory; once read it becomes current. When it
    // cannot be read, the error is shown and the tree stays where it was.
    void SetDirectory(const std::string& directory);
    // Tries each directory in turn, showing the error of each that cannot be
    // read; the first that can becomes current.
    void SetDirectory(const std::vector<std::string>& candidates);
    bool IsReading() const;
    // Reads the current directory again, if there is one yet.
    void Update();
    // Opens the parent of the current directory.
    void OpenParent();

    void SetShowHidden(bool show);

    FolderTreeModel* Model() const { return model_; }

signals:
    void DirectoryChanged(const QByteArray& directory);
    // After every read, whether it made a directory current or not.
    void ReadFinished();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void OpenItem(const QModelIndex& index);
    void Show(FolderContents& contents, int fileTicket);

    UserNotifier& notifier_;
    FolderTreeModel* model_;
    FolderReader* reader_;
    TFileListBox* fileList_ = nullptr;
    bool showHidden_ = false;
};

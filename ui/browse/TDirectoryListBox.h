#pragma once

#include "ui/browse/BrowserItems.h"

#include <QTreeView>

#include <string>
#include <vector>

class BrowsingSession;
class FolderTreeModel;

// The current directory as a tree (the root, each ancestor, the directory
// itself) with its subdirectories below it, drawn like a list: every row
// indented by its level, no branch lines. Opening an entry (double click or
// Enter) makes it current and hands it to the file list; Backspace and
// Alt+Up go to the parent. Hidden directories are left out until Ctrl+H
// shows them. It shows the browsing session's folder: a folder asked for at
// once, down the path to it, and its subfolders once the session has read them.
class TDirectoryListBox : public QTreeView {
    Q_OBJECT
public:
    static constexpr int kItemHeight = BrowserItems::kRowHeight;

    explicit TDirectoryListBox(BrowsingSession& session, QWidget* parent = nullptr);

    BrowsingSession& Session() const { return session_; }

    // The directory shown as a full path, raw bytes (the one asked for while it is read).
    const std::string& Directory() const;
    // Starts reading the directory; once read it becomes current. When it
    // cannot be read, the session reports it and the tree goes back to where it was.
    void SetDirectory(const std::string& directory);
    // Tries each directory in turn; the first that can be read becomes current.
    void SetDirectory(const std::vector<std::string>& candidates);
    bool IsReading() const;
    // Reads the current directory again, if there is one yet.
    void Update();
    // Opens the parent of the current directory.
    void OpenParent();

    void SetShowHidden(bool show);

    FolderTreeModel* Model() const { return model_; }

signals:
    // After every read, whether it made a directory current or not.
    void ReadFinished();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void OpenItem(const QModelIndex& index);
    void OpenPath();

    BrowsingSession& session_;
    FolderTreeModel* model_;
};

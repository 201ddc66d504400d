#pragma once

#include <QListWidget>

#include <string>
#include <vector>

class TFileListBox;
class UserNotifier;

// The current directory as a tree (the root, each ancestor, the directory
// itself) followed by its subdirectories. Opening an entry (double click or
// Enter) makes it current and hands it to the file list. Hidden directories
// are left out until Ctrl+H shows them.
class TDirectoryListBox : public QListWidget {
    Q_OBJECT
public:
    static constexpr int kItemHeight = 18;

    TDirectoryListBox(UserNotifier& notifier, QWidget* parent = nullptr);

    // The file list that follows this list's directory.
    void SetFileList(TFileListBox* fileList);

    // The current directory as a full path, raw bytes.
    const std::string& Directory() const { return directory_; }
    // Reads the directory and makes it current. When it cannot be read, shows
    // the error, stays where it was and returns false.
    bool SetDirectory(const std::string& directory);

    bool ShowHidden() const { return showHidden_; }
    void SetShowHidden(bool show);

signals:
    void DirectoryChanged(const QByteArray& directory);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OpenItem(QListWidgetItem* item);
    // Reads the directory and lists it; its plain files go to *files when asked for.
    bool Fill(const std::string& directory, std::vector<std::string>* files = nullptr);

    UserNotifier& notifier_;
    TFileListBox* fileList_ = nullptr;
    std::string directory_;
    bool showHidden_ = false;
};

#pragma once

#include "core/FileBrowser.h"

#include <QWidget>

class Platform;
class QLabel;
class QLineEdit;
class QPushButton;
class TDirectoryListBox;
class TDriveComboBox;
class TFileListBox;
class TPanel;
class UserNotifier;

// The main window: a drive selector, a directory tree and a file list
// filtered by a mask; "変更" changes the date of the selected files and
// "閉じる" ends the program.
class TMainForm : public QWidget, public FileBrowser {
    Q_OBJECT
public:
    // The designed client area; the width is also the least the window keeps.
    static constexpr int kClientWidth = 472;
    static constexpr int kClientHeight = 460;

    TMainForm(UserNotifier& notifier, Platform& platform, QWidget* parent = nullptr);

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

    std::string GetSelectFileName() const;

    // Lists the process's current directory (the root when it is gone).
    // Runs once, right after the window is first shown.
    void ListStartDirectory();

    // What the change command reads.
    std::string Directory() const override;
    int EntryCount() const override;
    std::string EntryText(int index) const override;
    bool IsSelected(int index) const override;
    int SelectedCount() const override;
    std::vector<int> SelectedIndices() const override;

public slots:
    void ChangeBitBtnClick();
    void BitBtn1Click();
    void FormResize();
    void Edit1KeyDown(int key, Qt::KeyboardModifiers shift);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    UserNotifier& notifier_;
    Platform& platform_;
    bool startListed_ = false;
};

extern TMainForm* MainForm;

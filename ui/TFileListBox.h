#pragma once

#include <QListView>

#include <string>
#include <vector>

class FileListModel;

// The plain files of one directory that match a mask, sorted, without hidden
// files or directories. Several entries can be selected with Shift and Ctrl.
class TFileListBox : public QListView {
    Q_OBJECT
public:
    explicit TFileListBox(QWidget* parent = nullptr);

    const std::string& Directory() const { return directory_; }
    // Reads the entries of the new directory, keeping the mask.
    void SetDirectory(const std::string& directory);

    const std::string& Mask() const { return mask_; }
    // Reads the entries again only when the mask differs from the current one.
    void SetMask(const std::string& mask);

    // Shows the given names of the new directory's plain files, as just
    // read by the caller, keeping the mask: saves reading it twice.
    void SetDirectoryEntries(const std::string& directory, std::vector<std::string> names);

    // Reads the directory again.
    void Update();

    int Count() const;
    const std::string& Item(int index) const;
    bool IsSelected(int index) const;
    int SelectedCount() const;
    // The selected rows in display order, from the selection's ranges.
    std::vector<int> SelectedIndices() const;

private:
    struct RowRange {
        int top;
        int bottom;
    };
    std::vector<RowRange> SelectedRanges() const;
    void Show(std::vector<std::string> names);

    FileListModel* model_;
    std::string directory_;
    std::string mask_ = "*.*";
};

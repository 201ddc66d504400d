#pragma once

#include "platform/MountTable.h"
#include "ui/widgets/TSpokenComboBox.h"

#include <map>
#include <string>
#include <vector>

class TDirectoryListBox;

// The volumes a user works with (the root, home, disks, removable media,
// network mounts), each with its name and mount path. Choosing one moves the
// directory list to the directory last visited on it during this run.
class TDriveComboBox : public TSpokenComboBox {
    Q_OBJECT
public:
    explicit TDriveComboBox(QWidget* parent = nullptr);

    void SetDirList(TDirectoryListBox* dirList);

    // The volume paths listed, in display order.
    const std::vector<std::string>& VolumePaths() const { return paths_; }

    // Selects the volume that holds directory and remembers it as that
    // volume's last visited directory.
    void Follow(const std::string& directory);

    void showPopup() override;

private:
    // Lists the user's volumes and the one that holds current.
    void ReadVolumes(const std::string& current);
    // Selects the volume that holds directory; its index, -1 when none does.
    int ShowVolumeOf(const std::string& directory);
    void Choose(int index);
    int VolumeOf(const std::string& directory) const;

    TDirectoryListBox* dirList_ = nullptr;
    std::vector<std::string> paths_;
    std::vector<MountPoint> mounts_;  // the mount table as last read
    std::map<std::string, std::string> lastVisited_;
};

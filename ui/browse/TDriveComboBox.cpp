#include "ui/browse/TDriveComboBox.h"

#include "platform/MountTable.h"
#include "ui/browse/BrowsingSession.h"
#include "ui/browse/TDirectoryListBox.h"
#include "ui/widgets/DisplayName.h"
#include "ui/widgets/PlainToolTip.h"

#include <QAbstractItemView>
#include <QDir>
#include <QSignalBlocker>

#include <algorithm>

TDriveComboBox::TDriveComboBox(QWidget* parent) : TSpokenComboBox(parent)
{
    // A screen reader would otherwise name the box by the volume it shows.
    setAccessibleName(QStringLiteral("ドライブ"));
    view()->setAccessibleName(QStringLiteral("ドライブ"));
    ReadVolumes(std::string());
    connect(this, &QComboBox::activated, this, &TDriveComboBox::Choose);
}

void TDriveComboBox::SetDirList(TDirectoryListBox* dirList)
{
    dirList_ = dirList;
    if (dirList_ != nullptr) {
        // The volume of the folder the tree shows, from the moment it is
        // asked for; a folder is remembered for its volume once it is read.
        BrowsingSession& session = dirList_->Session();
        connect(&session, &BrowsingSession::FolderShown, this, [this, &session] { ShowVolumeOf(session.Directory()); });
        connect(&session, &BrowsingSession::ReadFinished, this, [this, &session] {
            if (!session.IsFolderPending()) {
                Follow(session.Directory());
            }
        });
        // A volume may have gone: the list shows those there now.
        connect(&session, &BrowsingSession::ReadFailed, this, [this, &session] {
            ReadVolumes(session.Directory());
            ShowVolumeOf(session.Directory());
        });
        Follow(session.Directory());
    }
}

void TDriveComboBox::ReadVolumes(const std::string& current)
{
    const QSignalBlocker blocker(this);
    clear();
    paths_.clear();
    const QByteArray home = QFile::encodeName(QDir::homePath());
    mounts_ = ReadMountTable();
    for (const MountPoint& volume : UserVolumes(mounts_, home.toStdString(), current)) {
        QString name;
        if (volume.path == "/") {
            name = QStringLiteral("ルート");
        } else {
            name = DisplayName(volume.path.substr(volume.path.rfind('/') + 1));
        }
        addItem(QStringLiteral("%1 (%2)").arg(name, DisplayName(volume.path)));
        setItemData(count() - 1, PlainToolTip(ExactName(volume.path)), Qt::ToolTipRole);
        paths_.push_back(volume.path);
    }
    if (paths_.empty()) {
        addItem(QStringLiteral("ルート (/)"));
        paths_.emplace_back("/");
    }
    if (!home.isEmpty() && home != "/" && std::find(paths_.begin(), paths_.end(), home.toStdString()) == paths_.end()) {
        addItem(QStringLiteral("ホーム (%1)").arg(DisplayName(home.toStdString())));
        setItemData(count() - 1, PlainToolTip(ExactName(home.toStdString())), Qt::ToolTipRole);
        paths_.push_back(home.toStdString());
    }
}

int TDriveComboBox::VolumeOf(const std::string& directory) const
{
    int best = -1;
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i < paths_.size(); ++i) {
        if (IsAtOrBelow(directory, paths_[i]) && (best < 0 || paths_[i].size() > bestLength)) {
            best = static_cast<int>(i);
            bestLength = paths_[i].size();
        }
    }
    return best;
}

int TDriveComboBox::ShowVolumeOf(const std::string& directory)
{
    if (directory.empty()) {
        return -1;
    }
    // A folder on a volume not listed (a system mount, say): the list shows it too.
    const MountPoint* holding = VolumeHolding(mounts_, directory);
    if (holding != nullptr && std::find(paths_.begin(), paths_.end(), holding->path) == paths_.end()) {
        ReadVolumes(directory);
    }
    const int volume = VolumeOf(directory);
    if (volume >= 0) {
        const QSignalBlocker blocker(this);
        setCurrentIndex(volume);
    }
    return volume;
}

void TDriveComboBox::Follow(const std::string& directory)
{
    const int volume = ShowVolumeOf(directory);
    if (volume >= 0) {
        lastVisited_[paths_[static_cast<std::size_t>(volume)]] = directory;
    }
}

void TDriveComboBox::Choose(int index)
{
    if (dirList_ == nullptr || index < 0 || index >= static_cast<int>(paths_.size())) {
        return;
    }
    const std::string& volume = paths_[static_cast<std::size_t>(index)];
    const auto visited = lastVisited_.find(volume);
    const std::string target = visited != lastVisited_.end() ? visited->second : volume;
    // Should the remembered directory be gone, the volume's root is the next best.
    if (target != volume) {
        dirList_->SetDirectory(std::vector<std::string>{target, volume});
    } else {
        dirList_->SetDirectory(target);
    }
}

void TDriveComboBox::showPopup()
{
    // Media may have come or gone since the list was read.
    const std::string current = dirList_ != nullptr ? dirList_->Directory() : std::string();
    ReadVolumes(current);
    ShowVolumeOf(current);
    QComboBox::showPopup();
}

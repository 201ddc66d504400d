/*
 * Reads a directory and shows its path as indented rows with the subdirectories below, passing the
 * plain files of the same read to an attached file list. Opening a row goes through SetDirectory
 * to Fill, which changes the rows and directory_ only once the read has succeeded. Full paths
 * travel as raw bytes in an item role, apart from the text on display.
 */
#include "ui/TDirectoryListBox.h"

#include "core/NameSorter.h"
#include "core/UserNotifier.h"
#include "platform/DirectoryReader.h"
#include "ui/DisplayName.h"
#include "ui/IndentDelegate.h"
#include "ui/TFileListBox.h"

#include <QIcon>
#include <QKeyEvent>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr int kPathRole = Qt::UserRole + 2;

// Why a directory could not be read, in the program's language.
std::string Reason(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return "アクセスが拒否されました。";
    case ENOENT:
        return "ディレクトリが見つかりません。";
    case ENOTDIR:
        return "ディレクトリではありません。";
    case ENAMETOOLONG:
        return "パスが長すぎます。";
    case EIO:
        return "入出力エラーが発生しました。";
    default:
        return std::strerror(error);
    }
}

std::string Child(const std::string& directory, const std::string& name)
{
    // The root already ends in a slash: "/" and "usr" give "/usr", while "/usr" and "lib" give
    // "/usr/lib".
    return directory == "/" ? "/" + name : directory + "/" + name;
}

}  // namespace

TDirectoryListBox::TDirectoryListBox(UserNotifier& notifier, QWidget* parent) : QListWidget(parent), notifier_(notifier)
{
    setItemDelegate(new IndentDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemActivated, this, &TDirectoryListBox::OpenItem);
}

void TDirectoryListBox::SetFileList(TFileListBox* fileList)
{
    fileList_ = fileList;
    // A directory may be listed before the file list is attached. The file list then reads it for
    // itself, as the names from that earlier pass were not kept.
    if (fileList_ != nullptr && !directory_.empty()) {
        fileList_->SetDirectory(directory_);
    }
}

bool TDirectoryListBox::SetDirectory(const std::string& directory)
{
    // One pass over the directory feeds both lists.
    std::vector<std::string> files;
    // A failed read returns before the file list is touched or the signal is emitted, so both
    // lists keep showing the same directory.
    if (!Fill(directory, fileList_ != nullptr ? &files : nullptr)) {
        return false;
    }
    if (fileList_ != nullptr) {
        fileList_->SetDirectoryEntries(directory_, std::move(files));
    }
    emit DirectoryChanged(QByteArray(directory_.data(), qsizetype(directory_.size())));
    return true;
}

void TDirectoryListBox::SetShowHidden(bool show)
{
    if (show != showHidden_) {
        showHidden_ = show;
        // Without a files argument only this list is rebuilt: the file list is left alone and
        // DirectoryChanged is not emitted.
        Fill(directory_);
    }
}

bool TDirectoryListBox::Fill(const std::string& directory, std::vector<std::string>* files)
{
    DirectoryListing listing =
        ReadDirectory(directory, files != nullptr ? DirectoryContent::Both : DirectoryContent::Directories);
    if (listing.error != 0) {
        notifier_.ShowError("ディレクトリ " + directory + " を読み込めません。\n" + Reason(listing.error));
        return false;
    }
    directory_ = directory;
    SortNames(listing.directories);

    // Our own folder pictures: the style's would search the icon theme on disk.
    static const QIcon openIcon(QStringLiteral(":/glyphs/folder-open.svg"));
    static const QIcon closedIcon(QStringLiteral(":/glyphs/folder-closed.svg"));
    const QSize itemSize(0, kItemHeight);
    auto addItem = [&](const std::string& text, const std::string& path, int indent, const QIcon& icon) {
        auto* item = new QListWidgetItem(icon, DisplayName(text), this);
        item->setData(kPathRole, QByteArray(path.data(), qsizetype(path.size())));
        item->setData(IndentDelegate::kIndentRole, indent);
        item->setSizeHint(itemSize);
        return item;
    };

    // Painting is held back so that the emptied list does not flash up before the new rows are in.
    setUpdatesEnabled(false);
    clear();
    // The root, then each ancestor down to the directory itself.
    addItem("/", "/", 0, openIcon);
    int indent = 0;
    QListWidgetItem* current = item(0);
    // For "/usr/lib" the first pass finds the slash at 4 and adds "usr" with path "/usr" at indent
    // 1; the second runs to the end, 8, and adds "lib" with path "/usr/lib" at indent 2.
    // Subdirectories then go in at indent 3. Doubled slashes give an empty part, which is skipped.
    for (std::size_t start = 1; start < directory_.size();) {
        std::size_t end = directory_.find('/', start);
        if (end == std::string::npos) {
            end = directory_.size();
        }
        if (end > start) {
            current = addItem(directory_.substr(start, end - start), directory_.substr(0, end), ++indent, openIcon);
        }
        start = end + 1;
    }
    for (const auto& name : listing.directories) {
        if (showHidden_ || name[0] != '.') {
            addItem(name, Child(directory_, name), indent + 1, closedIcon);
        }
    }
    // The row of the directory itself, or the root row when the loop added none.
    setCurrentItem(current);
    setUpdatesEnabled(true);
    if (files != nullptr) {
        *files = std::move(listing.files);
    }
    return true;
}

void TDirectoryListBox::OpenItem(QListWidgetItem* item)
{
    if (item == nullptr) {
        return;
    }
    // The list is rebuilt on opening, so leave the signal that holds the item first.
    const std::string path = item->data(kPathRole).toByteArray().toStdString();
    // The path is copied because the item is deleted by the rebuild; with this as context, the
    // call is dropped if the list is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, path] { SetDirectory(path); }, Qt::QueuedConnection);
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* event)
{
    // The modifiers must be exactly Ctrl; with Shift held as well the key goes on to the base
    // class.
    if (event->key() == Qt::Key_H && event->modifiers() == Qt::ControlModifier) {
        SetShowHidden(!showHidden_);
        return;
    }
    QListWidget::keyPressEvent(event);
}

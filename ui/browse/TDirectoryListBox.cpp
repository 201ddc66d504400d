#include "ui/browse/TDirectoryListBox.h"

#include "core/UserNotifier.h"
#include "ui/browse/DirectoryError.h"
#include "ui/browse/FolderReader.h"
#include "ui/browse/FolderTreeModel.h"
#include "ui/browse/IndentDelegate.h"
#include "ui/browse/TFileListBox.h"

#include <QKeyEvent>
#include <QStyle>

TDirectoryListBox::TDirectoryListBox(UserNotifier& notifier, QWidget* parent)
    : QTreeView(parent), notifier_(notifier), model_(new FolderTreeModel(this)), reader_(new FolderReader(this))
{
    setAccessibleName(QStringLiteral("フォルダ"));
    setModel(model_);
    // Looks like the list it has always been: the delegate indents each row
    // by its level, and there is no header, branch area or expanding by hand.
    setItemDelegate(new IndentDelegate(this));
    const int iconSide = style()->pixelMetric(QStyle::PM_ListViewIconSize, nullptr, this);
    setIconSize(QSize(iconSide, iconSide));
    setIndentation(0);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QTreeView::activated, this, &TDirectoryListBox::OpenItem);
    // Nothing on the path may fold away (an assistive tool could ask for it).
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) { expand(index); });
}

void TDirectoryListBox::SetFileList(TFileListBox* fileList)
{
    fileList_ = fileList;
    if (fileList_ != nullptr && !Directory().empty()) {
        fileList_->SetDirectory(Directory());
    }
}

const std::string& TDirectoryListBox::Directory() const
{
    return model_->Directory();
}

void TDirectoryListBox::SetDirectory(const std::string& directory)
{
    SetDirectory(std::vector<std::string>{directory});
}

void TDirectoryListBox::SetDirectory(const std::vector<std::string>& candidates)
{
    // One pass over the directory feeds both lists; the file list shows that
    // it is waiting and drops any read of its own still running.
    FolderQuery query;
    query.candidates = candidates;
    query.wantFiles = fileList_ != nullptr;
    int fileTicket = 0;
    if (fileList_ != nullptr) {
        query.mask = fileList_->Mask();
        fileTicket = fileList_->BeginRead();
    }
    reader_->Start(std::move(query), [this, fileTicket](FolderContents& contents) { Show(contents, fileTicket); });
}

bool TDirectoryListBox::IsReading() const
{
    return reader_->IsReading();
}

void TDirectoryListBox::Show(FolderContents& contents, int fileTicket)
{
    const bool read = !contents.directory.empty();
    if (read) {
        model_->SetFolder(contents.directory, std::move(contents.directories));
        for (const QModelIndex& folder : model_->OpenFolders()) {
            expand(folder);
        }
        setCurrentIndex(model_->CurrentFolder());
    }
    if (fileList_ != nullptr) {
        if (read) {
            fileList_->ShowEntries(fileTicket, Directory(), std::move(contents.files));
        } else {
            // Stayed where it was: the file list shows that directory again
            // (the error just shown is enough, should it be gone as well).
            fileList_->Update(false);
        }
    }
    if (read) {
        emit DirectoryChanged(QByteArray(Directory().data(), qsizetype(Directory().size())));
    }
    emit ReadFinished();
    for (const FolderFailure& failure : contents.failures) {
        notifier_.ShowError(DirectoryErrorMessage(failure.directory, failure.error));
    }
}

void TDirectoryListBox::SetShowHidden(bool show)
{
    if (show == showHidden_) {
        return;
    }
    showHidden_ = show;
    // Hidden folders were read with the others: no need to read again.
    model_->SetShowHidden(show);
    for (const QModelIndex& folder : model_->OpenFolders()) {
        expand(folder);
    }
    setCurrentIndex(model_->CurrentFolder());
}

void TDirectoryListBox::OpenItem(const QModelIndex& index)
{
    if (index.isValid()) {
        SetDirectory(model_->PathOf(index));
    }
}

void TDirectoryListBox::Update()
{
    if (!Directory().empty()) {
        SetDirectory(Directory());
    }
}

void TDirectoryListBox::OpenParent()
{
    const std::vector<QModelIndex> open = model_->OpenFolders();
    if (open.size() >= 2) {
        SetDirectory(model_->PathOf(open[open.size() - 2]));
    }
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_H && modifiers == Qt::ControlModifier) {
        SetShowHidden(!showHidden_);
        return;
    }
    if ((event->key() == Qt::Key_Backspace && modifiers == Qt::NoModifier) ||
        (event->key() == Qt::Key_Up && modifiers == Qt::AltModifier)) {
        OpenParent();
        return;
    }
    // A tree would fold and unfold on these; this one types them into the
    // incremental search, as the list always did.
    if (modifiers == Qt::NoModifier &&
        (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Minus || event->key() == Qt::Key_Asterisk)) {
        keyboardSearch(event->text());
        return;
    }
    QTreeView::keyPressEvent(event);
}

QModelIndex TDirectoryListBox::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // Left and Right neither fold nor scroll sideways, as in the list this tree replaced.
    if (cursorAction == MoveLeft || cursorAction == MoveRight) {
        return currentIndex();
    }
    return QTreeView::moveCursor(cursorAction, modifiers);
}

void TDirectoryListBox::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Qt 6.4's tree tells assistive tools that its new current row has the
    // focus even when another control has the keyboard, and a screen reader
    // would follow it here after every folder read. Only while the tree has
    // the focus does it say so; the view's own bookkeeping runs either way.
    if (hasFocus()) {
        QTreeView::currentChanged(current, previous);
    } else {
        QAbstractItemView::currentChanged(current, previous);
    }
}

void TDirectoryListBox::drawBranches(QPainter* /*painter*/, const QRect& /*rect*/, const QModelIndex& /*index*/) const
{
    // No branch lines or arrows: the indentation shows the levels.
}

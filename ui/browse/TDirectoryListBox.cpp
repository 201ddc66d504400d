#include "ui/browse/TDirectoryListBox.h"

#include "ui/browse/BrowsingSession.h"
#include "ui/browse/FolderTreeModel.h"
#include "ui/browse/IndentDelegate.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QStyle>
#include <QTimer>

TDirectoryListBox::TDirectoryListBox(BrowsingSession& session, QWidget* parent)
    : QTreeView(parent), session_(session), model_(new FolderTreeModel(session, this))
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
    connect(&session_, &BrowsingSession::FolderShown, this, &TDirectoryListBox::OpenPath);
    connect(&session_, &BrowsingSession::ShowHiddenChanged, this, &TDirectoryListBox::OpenPath);
    connect(&session_, &BrowsingSession::ReadFinished, this, &TDirectoryListBox::ReadFinished);
}

const std::string& TDirectoryListBox::Directory() const
{
    return session_.Directory();
}

void TDirectoryListBox::SetDirectory(const std::string& directory)
{
    SetDirectory(std::vector<std::string>{directory});
}

void TDirectoryListBox::SetDirectory(const std::vector<std::string>& candidates)
{
    session_.Open(candidates);
}

bool TDirectoryListBox::IsReading() const
{
    return session_.IsReading();
}

void TDirectoryListBox::OpenPath()
{
    for (const QModelIndex& folder : model_->OpenFolders()) {
        expand(folder);
    }
    setCurrentIndex(model_->CurrentFolder());
}

void TDirectoryListBox::SetShowHidden(bool show)
{
    // Hidden folders were read with the others: no need to read again.
    session_.SetShowHidden(show);
}

void TDirectoryListBox::OpenItem(const QModelIndex& index)
{
    if (index.isValid()) {
        SetDirectory(model_->PathOf(index));
    }
}

void TDirectoryListBox::Update()
{
    session_.Refresh();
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
        SetShowHidden(!session_.ShowHidden());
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

void TDirectoryListBox::focusInEvent(QFocusEvent* event)
{
    QTreeView::focusInEvent(event);
    // A screen reader says the tree and not the folder the keys act on: once
    // the focus has settled here, the current row is told as the tree tells
    // it when it changes, numbered as the tree's interface numbers its
    // children (by rows on screen, after a header row, hidden or not).
    QTimer::singleShot(0, this, [this] {
        const QModelIndex current = currentIndex();
        if (!hasFocus() || !current.isValid()) {
            return;
        }
        int row = 0;
        for (QModelIndex above = indexAbove(current); above.isValid(); above = indexAbove(above)) {
            ++row;
        }
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild((row + 1) * model_->columnCount(current.parent()) + current.column());
        QAccessible::updateAccessibility(&focus);
    });
}

void TDirectoryListBox::drawBranches(QPainter* /*painter*/, const QRect& /*rect*/, const QModelIndex& /*index*/) const
{
    // No branch lines or arrows: the indentation shows the levels.
}

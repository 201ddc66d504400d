#include "ui/browse/TFileListBox.h"

#include "ui/browse/BrowsingSession.h"
#include "ui/browse/FileListModel.h"
#include "ui/browse/FileRowDelegate.h"

#include <QAccessible>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace {

const QString kReadingNote = QStringLiteral("読み込み中…");

}  // namespace

TFileListBox::TFileListBox(BrowsingSession& session, QWidget* parent)
    : QListView(parent), session_(session), model_(new FileListModel(session, this))
{
    setAccessibleName(QStringLiteral("ファイル"));
    setModel(model_);
    setModelColumn(FileListModel::NameColumn);
    delegate_ = new FileRowDelegate(this);
    setItemDelegate(delegate_);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
    // Rows are laid out a slice at a time between events: a million of them
    // at once would keep the window from answering for a good tenth of a second.
    setLayoutMode(QListView::Batched);
    setBatchSize(20000);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A long name keeps its start and its extension; the tool tip has it whole.
    setTextElideMode(Qt::ElideMiddle);
    connect(&session_, &BrowsingSession::ListingCleared, this, &TFileListBox::ShowState);
    connect(&session_, &BrowsingSession::FilesRead, this, [this] {
        ShowState();
        // Keys go on working in a list that was read while it had the focus:
        // Enter needs a current row, and acts on the one a reader reads.
        if (hasFocus()) {
            SelectCurrentWhenNoneIs();
        }
        emit ListCompleted();
    });
    connect(&session_, &BrowsingSession::SelectionWanted, this, &TFileListBox::SelectRows);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TFileListBox::SelectionMoved);
    connect(model_, &QAbstractItemModel::modelReset, this, &TFileListBox::SelectionMoved);
}

const std::string& TFileListBox::Directory() const
{
    return session_.ListingDirectory();
}

bool TFileListBox::IsListComplete() const
{
    return session_.IsListComplete();
}

void TFileListBox::ShowState()
{
    setAccessibleDescription(IsListComplete() ? QString() : kReadingNote);
    viewport()->update();
}

void TFileListBox::SelectRows(const std::vector<int>& rows)
{
    // As ranges: a million rows dropped stay a handful of ranges.
    QItemSelection selection;
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t end = i + 1;
        while (end < rows.size() && rows[end] == rows[end - 1] + 1) {
            ++end;
        }
        selection.select(model_->index(rows[i], FileListModel::NameColumn),
                         model_->index(rows[end - 1], FileListModel::NameColumn));
        i = end;
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (!rows.empty()) {
        const QModelIndex first = model_->index(rows.front(), FileListModel::NameColumn);
        selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
        scrollTo(first);
    }
}

void TFileListBox::SelectionMoved()
{
    // Shift+End over a million rows may change the selection many times in
    // one go: the count is taken once, after them.
    if (countPending_) {
        return;
    }
    countPending_ = true;
    QTimer::singleShot(0, this, [this] {
        countPending_ = false;
        // Only a new count: a list read again with the same files selected
        // leaves the status line to what it says (how a run ended, say).
        const int count = IsListComplete() ? SelectedCount() : 0;
        if (count != shownCount_) {
            shownCount_ = count;
            emit SelectionCountChanged(count);
        }
    });
}

void TFileListBox::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    if (!IsListComplete()) {
        QPainter painter(viewport());
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(viewport()->rect().adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop, kReadingNote);
    }
}

void TFileListBox::SelectCurrentWhenNoneIs()
{
    if (!IsListComplete() || model_->rowCount() == 0 || selectionModel()->hasSelection()) {
        return;
    }
    const QModelIndex current = currentIndex().isValid() ? currentIndex() : model_->index(0, FileListModel::NameColumn);
    selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
}

void TFileListBox::keyPressEvent(QKeyEvent* event)
{
    // Enter asks for the change whatever is selected: with nothing, the
    // window says so instead of staying silent.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        emit ChangeRequested();
        return;
    }
    QListView::keyPressEvent(event);
}

bool TFileListBox::viewportEvent(QEvent* event)
{
    // The rows' room changes with the list and with its scroll bar.
    if (event->type() == QEvent::Resize) {
        SetCompactDates();
    }
    return QListView::viewportEvent(event);
}

void TFileListBox::SetCompactDates()
{
    // Every row set alike by the list's width: the width a row's text has
    // inside the list's own margins.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const bool compact = FileRowDelegate::NeedsCompact(viewport()->width() - 3 * margin - 4, fontMetrics());
    if (compact != delegate_->Compact()) {
        delegate_->SetCompact(compact);
        // The rows change height: laid out again.
        scheduleDelayedItemsLayout();
    }
}

void TFileListBox::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    // The row a reader reads as the focus arrives is what Enter and 変更 act
    // on: with nothing selected, the current row is. A click selects its own.
    if (event->reason() != Qt::MouseFocusReason) {
        SelectCurrentWhenNoneIs();
    }
    // A screen reader says the list and not the row the keys act on; the row
    // is told once the focus has settled here.
    QTimer::singleShot(0, this, [this] {
        const QModelIndex current = currentIndex();
        if (hasFocus() && current.isValid()) {
            QAccessibleEvent focus(this, QAccessible::Focus);
            focus.setChild(current.row());  // child i is row i
            QAccessible::updateAccessibility(&focus);
        }
    });
}

std::vector<TFileListBox::RowRange> TFileListBox::SelectedRanges() const
{
    // Ranges from Ctrl+clicks may overlap or come in any order; merge them so
    // each row counts once and a walk over them stays linear.
    std::vector<RowRange> ranges;
    const QItemSelection selection = selectionModel()->selection();
    ranges.reserve(static_cast<std::size_t>(selection.size()));
    for (const QItemSelectionRange& range : selection) {
        if (range.isValid()) {
            ranges.push_back({range.top(), range.bottom()});
        }
    }
    std::sort(ranges.begin(), ranges.end(), [](const RowRange& a, const RowRange& b) { return a.top < b.top; });
    std::vector<RowRange> merged;
    for (const RowRange& range : ranges) {
        if (!merged.empty() && range.top <= merged.back().bottom + 1) {
            merged.back().bottom = std::max(merged.back().bottom, range.bottom);
        } else {
            merged.push_back(range);
        }
    }
    return merged;
}

int TFileListBox::SelectedCount() const
{
    int count = 0;
    for (const RowRange& range : SelectedRanges()) {
        count += range.bottom - range.top + 1;
    }
    return count;
}

std::vector<int> TFileListBox::SelectedIndices() const
{
    const std::vector<RowRange> ranges = SelectedRanges();
    std::size_t count = 0;
    for (const RowRange& range : ranges) {
        count += static_cast<std::size_t>(range.bottom - range.top + 1);
    }
    std::vector<int> indices;
    indices.reserve(count);
    for (const RowRange& range : ranges) {
        for (int row = range.top; row <= range.bottom; ++row) {
            indices.push_back(row);
        }
    }
    return indices;
}

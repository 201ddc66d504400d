#include "ui/browse/TFileListBox.h"

#include "core/UserNotifier.h"
#include "ui/browse/DirectoryError.h"
#include "ui/browse/FileListModel.h"
#include "ui/browse/FolderReader.h"

#include <QItemSelectionModel>
#include <QPainter>

#include <algorithm>

namespace {

const QString kReadingNote = QStringLiteral("読み込み中…");

}  // namespace

TFileListBox::TFileListBox(UserNotifier& notifier, QWidget* parent)
    : QListView(parent), notifier_(notifier), model_(new FileListModel(this)), reader_(new FolderReader(this))
{
    setAccessibleName(QStringLiteral("ファイル"));
    setModel(model_);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
    // Rows are laid out a slice at a time between events: a million of them
    // at once would keep the window from answering for a good tenth of a second.
    setLayoutMode(QListView::Batched);
    setBatchSize(20000);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A long name keeps its start and its extension; the tool tip has it whole.
    setTextElideMode(Qt::ElideMiddle);
}

void TFileListBox::SetDirectory(const std::string& directory)
{
    directory_ = directory;
    Update();
}

void TFileListBox::SetMask(const std::string& mask)
{
    if (mask == mask_) {
        return;
    }
    mask_ = mask;
    Update();
}

void TFileListBox::Update(bool reportError)
{
    const int ticket = BeginRead();
    if (directory_.empty()) {
        ShowEntries(ticket, directory_, {});
        return;
    }
    FolderQuery query;
    query.candidates = {directory_};
    query.wantDirectories = false;
    query.mask = mask_;
    reader_->Start(std::move(query), [this, ticket, reportError](FolderContents& contents) {
        if (contents.directory.empty()) {
            // Reported as the folder tree reports it; the list stays empty.
            ShowEntries(ticket, directory_, {});
            for (const FolderFailure& failure : contents.failures) {
                if (reportError) {
                    notifier_.ShowError(DirectoryErrorMessage(failure.directory, failure.error));
                }
            }
            return;
        }
        ShowEntries(ticket, contents.directory, std::move(contents.files));
    });
}

int TFileListBox::BeginRead()
{
    reader_->Cancel();
    complete_ = false;
    // The old entries go at once: nothing can be selected from a list that
    // is about to change, and a huge list is not held twice.
    model_->SetNames({});
    setAccessibleDescription(kReadingNote);
    viewport()->update();
    return ++ticket_;
}

void TFileListBox::ShowEntries(int ticket, const std::string& directory, NameList names)
{
    if (ticket != ticket_) {
        return;
    }
    directory_ = directory;
    model_->SetNames(std::move(names));
    complete_ = true;
    setAccessibleDescription(QString());
    viewport()->update();
    emit ListCompleted();
}

void TFileListBox::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    if (!complete_) {
        QPainter painter(viewport());
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(viewport()->rect().adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop, kReadingNote);
    }
}

int TFileListBox::Count() const
{
    return static_cast<int>(model_->Names().Size());
}

std::string TFileListBox::Item(int index) const
{
    return std::string(model_->Names()[static_cast<std::size_t>(index)]);
}

bool TFileListBox::IsSelected(int index) const
{
    return selectionModel()->isSelected(model_->index(index));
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

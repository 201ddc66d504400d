/*
 * Shows the names of one directory that pass a mask, sorted, through a FileListModel. The names
 * are either handed over by a caller that has read the directory or read here by Update; both ways
 * end in Show, which does the filtering. SelectedCount and SelectedIndices both build on the
 * merged ranges of SelectedRanges, so they agree with each other.
 */
#include "ui/TFileListBox.h"

#include "core/FileMask.h"
#include "core/NameSorter.h"
#include "platform/DirectoryReader.h"
#include "ui/FileListModel.h"

#include <QItemSelectionModel>

#include <algorithm>

TFileListBox::TFileListBox(QWidget* parent) : QListView(parent), model_(new FileListModel(this))
{
    // Setting the model also creates the selection model that the selection queries below rely on.
    setModel(model_);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideNone);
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
    // Show discards the names a mask rejects, so a new mask needs a fresh read to bring them back.
    Update();
}

void TFileListBox::SetDirectoryEntries(const std::string& directory, std::vector<std::string> names)
{
    directory_ = directory;
    Show(std::move(names));
}

void TFileListBox::Update()
{
    std::vector<std::string> names;
    if (!directory_.empty()) {
        names = std::move(ReadDirectory(directory_, DirectoryContent::Files).files);
    }
    Show(std::move(names));
}

void TFileListBox::Show(std::vector<std::string> names)
{
    // Hidden files and names outside the mask go; the rest is sorted in place.
    const FileMask mask(mask_);
    // The dot test comes first, so even a mask that matches a hidden name does not bring it back.
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&mask](const std::string& name) { return name[0] == '.' || !mask.Matches(name); }),
                names.end());
    SortNames(names);
    model_->SetNames(std::move(names));
}

int TFileListBox::Count() const
{
    return static_cast<int>(model_->Names().size());
}

const std::string& TFileListBox::Item(int index) const
{
    // An index out of range, negative ones included once cast, makes at() throw.
    return model_->Names().at(static_cast<std::size_t>(index));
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
    // The merge compares each range with the last merged one only, so it needs them ordered by top
    // row.
    std::sort(ranges.begin(), ranges.end(), [](const RowRange& a, const RowRange& b) { return a.top < b.top; });
    std::vector<RowRange> merged;
    for (const RowRange& range : ranges) {
        // The + 1 joins neighbours as well as overlaps: {0,2}, {3,4} and {4,7} become {0,7}. The
        // max keeps the longer end when one range lies inside another.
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
        // Both ends are inclusive: rows 3 to 5 count as 3.
        count += range.bottom - range.top + 1;
    }
    return count;
}

std::vector<int> TFileListBox::SelectedIndices() const
{
    std::vector<int> indices;
    for (const RowRange& range : SelectedRanges()) {
        for (int row = range.top; row <= range.bottom; ++row) {
            // Merged ranges ascend without overlap, so the rows come out in display order, each
            // once.
            indices.push_back(row);
        }
    }
    return indices;
}

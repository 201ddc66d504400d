/*
 * Serves a session's file names, with their last-write times, to a list view. It holds a shared
 * pointer to the name list it shows and swaps it under a model reset when the session clears or
 * reads a listing; times are not stored here but asked of the session when a role needs them.
 * Names and times must come from the same list, which LastWriteText checks.
 */
#include "ui/browse/FileListModel.h"

#include "ui/browse/BrowsingSession.h"
#include "ui/browse/ListingTimes.h"
#include "ui/widgets/DisplayName.h"
#include "ui/widgets/LocalTimeText.h"
#include "ui/widgets/PlainToolTip.h"

#include <QSize>

FileListModel::FileListModel(BrowsingSession& session, QObject* parent)
    : QAbstractListModel(parent), session_(session), names_(session.SharedFiles())
{
    connect(&session_, &BrowsingSession::ListingCleared, this, &FileListModel::TakeListing);
    connect(&session_, &BrowsingSession::FilesRead, this, &FileListModel::TakeListing);
    connect(&session_, &BrowsingSession::TimesChanged, this, [this](int first, int last) {
        // A range reaching past the rows shown is dropped whole: with 10 rows, a last of 9 is
        // passed on and a last of 10 is not.
        if (last < rowCount()) {
            emit dataChanged(
                index(first, NameColumn), index(last, NameColumn),
                {Qt::DisplayRole, BrowserItems::LastWriteTextRole, Qt::AccessibleTextRole, Qt::ToolTipRole});
        }
    });
}

void FileListModel::TakeListing()
{
    beginResetModel();
    // The swap happens between the two reset calls, so that views let go of their old indexes
    // rather than use them on new names.
    names_ = session_.SharedFiles();
    endResetModel();
}

int FileListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(names_->Size());
}

QString FileListModel::LastWriteText(int row) const
{
    ListingTimes* times = session_.Times();
    // Times are numbered by the session's present list. Until TakeListing has caught up, row 5
    // here may be another file than row 5 there, so no date is given. The pointers are compared,
    // not the names.
    if (times == nullptr || session_.SharedFiles() != names_) {
        return {};
    }
    const ListingTimes::Time time = times->TimeOf(row);
    return time.state == ListingTimes::State::Known ? LocalTimeText(time.seconds) : QString();
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(names_->Size())) {
        return {};
    }
    const int row = index.row();
    const std::string_view name = (*names_)[static_cast<std::size_t>(row)];
    switch (role) {
    case Qt::DisplayRole:
        // The whole name, also when the row shows it shortened in the middle.
        return DisplayName(name);
    case BrowserItems::LastWriteTextRole:
        return LastWriteText(row);
    case Qt::AccessibleTextRole: {
        // Read out as the row shows it: the name, then the date.
        const QString date = LastWriteText(row);
        return date.isEmpty() ? DisplayName(name) : DisplayName(name) + QStringLiteral(" ") + date;
    }
    case Qt::ToolTipRole: {
        // The exact name on its line, the date on the next.
        const QString date = LastWriteText(row);
        return PlainToolTip(date.isEmpty() ? ExactName(name) : ExactName(name) + QStringLiteral("\n") + date);
    }
    case Qt::SizeHintRole:
        // The same height for every row; FileRowDelegate may raise it when dates take two lines.
        return QSize(0, kItemHeight);
    default:
        return {};
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    return section == NameColumn ? QStringLiteral("ファイル") : QVariant();
}

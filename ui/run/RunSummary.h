#pragma once

#include <QString>

#include <cstddef>
#include <string_view>

// The status line's account of how a run ended. Counts carry thousands
// separators; names are shown as display names, on one line.
namespace RunSummary {

enum class Kind { Change, Restore };

QString Completed(Kind kind, std::size_t done);
// Ctrl+Z's account: files given back, files left alone because another
// program changed them since, files that could not be given back.
QString Restored(std::size_t restored, std::size_t changedSince, std::size_t skipped);
QString Stopped(Kind kind, std::size_t done, std::size_t total);
// Ended by a failure at the named file, after done of total files.
QString Failed(Kind kind, std::size_t done, std::size_t total, std::string_view name);
// The same, where the file stopped at holds another time now, kept for Ctrl+Z.
QString FailedLeftChanged(Kind kind, std::size_t done, std::size_t total, std::string_view name);
// A time the volume cannot hold, refused before any file changed.
QString BeyondVolume();
// Stopped while the named file did not come back from the file system.
QString Abandoned(Kind kind, std::size_t done, std::size_t total, std::string_view name);
// An account of a run over several folders says how many: a run over
// one says what it always has.
QString InFolders(std::size_t folders, const QString& account);
QString NothingToUndo();
// A change that found every file at its time already.
QString NothingChanged();
QString StartValueCancelled();

}  // namespace RunSummary

#pragma once

#include "core/ChangeCommand.h"
#include "core/ChangeRun.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class Clock;
class DateDialog;
class FileBrowser;
class Platform;
class ProgressTracker;
class RunJob;
class UserNotifier;

// Runs the change command and Ctrl+Z for a window: the start value and the
// files are read and changed on workers, one job at a time, shown by the
// progress tracker; it keeps the last change's record for Ctrl+Z, tells how
// each run ended, and lets the window close once the job in hand has ended.
class RunController : public QObject {
    Q_OBJECT
public:
    RunController(UserNotifier& notifier, std::shared_ptr<Platform> platform, Clock& clock, ProgressTracker& tracker,
                  QObject* parent = nullptr);

    void SetDateDialog(DateDialog* dialog) { dialog_ = dialog; }

    // A start value is read, or files are changed or restored.
    bool IsBusy() const;
    // Files are changed or restored, and nothing has asked the run to stop:
    // closing now would cut it short.
    bool IsChangingFiles() const;
    // How many files Ctrl+Z would give their earlier times back.
    std::size_t UndoableCount() const { return lastChange_.Size(); }

    // The change command on what the browser has selected now.
    void Change(const FileBrowser& browser);
    // Gives the files of the last change their earlier times back.
    void Undo();
    // True when the window may close now; otherwise the job in hand is
    // stopped and ReadyToClose follows once it has ended.
    bool CloseWhenIdle();

signals:
    // How the last action ended, for the status line.
    void StatusChanged(const QString& text);
    // A change or restore has ended: the times it left, on the window's thread.
    void TimesChanged(const NamedTimes& times);
    // A change or restore has ended and its messages have been shown.
    void RunFinished();
    void ReadyToClose();

private:
    enum class Kind { Change, Restore };

    RunJob* StartJob(const QString& action, bool onlyReads, std::function<void(Platform&, RunObserver&)> work);
    void Confirm(ChangeRequest request, const DateTime& start);
    // Once a change or restore has ended: the record, the status, the messages.
    void RunEnded(RunJob* job, Kind kind, std::size_t total, RunResult& result);
    void JobDone(RunJob* job);
    bool Closing();

    UserNotifier& notifier_;
    std::shared_ptr<Platform> platform_;
    Clock& clock_;
    ProgressTracker& tracker_;
    DateDialog* dialog_ = nullptr;
    QPointer<RunJob> job_;
    bool closeWhenIdle_ = false;
    // The last change's files and times, in memory only.
    ChangeRecord lastChange_;
};

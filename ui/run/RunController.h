#pragma once

#include "core/plans/ChangeCommand.h"
#include "core/plans/OffThread.h"
#include "core/plans/Plan.h"
#include "core/plans/RunResult.h"
#include "core/plans/Selection.h"

#include <QObject>
#include <QPointer>

#include <memory>

class Clock;
class DateDialog;
class Platform;
class ProgressTracker;
class RunJob;
class UserNotifier;

// Runs the window's work on files: the change command, a preview's plan, and
// Ctrl+Z. The command's steps that reach files run as jobs on workers, one at
// a time, followed by the progress tracker. It keeps the last change's record
// for Ctrl+Z, tells how each run ended, and lets the window close once the
// job in hand has ended.
class RunController : public QObject, private OffThread, private ChangeCommand::Listener {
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
    // Ctrl+Z has files to give their earlier times back.
    bool CanUndo() const { return !lastChange_.Empty(); }

    // The change command on a selection taken from the listing shown.
    void Change(Selection selection);
    // Runs a plan that changes files; its result replaces what Ctrl+Z takes back.
    void Apply(Plan plan);
    // Gives the files of the last change their earlier times back.
    void Undo();
    // True when the window may close now; otherwise the job in hand is
    // stopped and ReadyToClose follows once it has ended.
    bool CloseWhenIdle();

signals:
    // How the last action ended, for the status line.
    void StatusChanged(const QString& text);
    // A run has ended: the times it set, on the window's thread.
    void TimesChanged(const NamedTimes& times);
    // A run has ended: names in directory whose times it left unknown (passed
    // over, or in hand when it was given up), to be read again.
    void TimesUnsettled(const std::string& directory, const NameList& names);
    // The job in hand has ended, before any message of its end shows.
    void JobEnded();
    // A run has ended and its messages have been shown.
    void RunFinished();
    void ReadyToClose();

private:
    void Run(Step step, Work work, Then then) override;
    void StartValueCancelled() override;
    void RunEnded(ChangeCommand::Outcome& outcome) override;
    void RunReported() override;
    // One job at a time: false, with the warning sound, while one runs.
    bool Idle();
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
    ChangeCommand command_;
};

#pragma once

#include "core/plans/ChangeCommand.h"
#include "core/plans/OffThread.h"
#include "core/plans/Plan.h"
#include "core/plans/PreviewJob.h"
#include "core/plans/PreviewRow.h"
#include "core/plans/RunResult.h"
#include "core/plans/Selection.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Clock;
class DateDialog;
class Platform;
class PreviewCommand;
class ProgressTracker;
class RunJob;
class QWidget;
class UserNotifier;

// Runs the window's work on files: the change command, the previews and
// their plans, and Ctrl+Z, one thing at a time. The commands' steps that
// reach files run as jobs on workers, a change's followed by the progress
// tracker. It keeps the last change's record for Ctrl+Z, tells how each run
// ended, and lets the window close once the job in hand has ended.
class RunController : public QObject, private OffThread, private ChangeCommand::Listener {
    Q_OBJECT
public:
    RunController(UserNotifier& notifier, std::shared_ptr<Platform> platform, Clock& clock, ProgressTracker& tracker,
                  QWidget* window);

    void SetDateDialog(DateDialog* dialog) { dialog_ = dialog; }

    // A start value is read, or files are changed or restored. A preview's
    // reading is not counted: its window holds the main one while it reads,
    // and goes with it.
    bool IsBusy() const;
    // Files are changed or restored, and nothing has asked the run to stop:
    // closing now would cut it short.
    bool IsChangingFiles() const;
    // Ctrl+Z has files to give their earlier times back.
    bool CanUndo() const { return !lastChange_.empty(); }

    // The change command on a selection taken from the listing shown.
    void Change(Selection selection);
    // A preview of the selection on times of its own, the way asked for.
    void Preview(Selection selection, PreviewWay way, std::int64_t shiftNs = 0);
    // Asks for the offset, then previews the shift.
    void Shift(Selection selection);
    // The same for every file of a folder tree.
    void Preview(TreeQuery tree, PreviewWay way, std::int64_t shiftNs = 0);
    void Shift(TreeQuery tree);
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
    // Runs the plans a preview showed; its result replaces what Ctrl+Z takes back.
    void Apply(std::vector<Plan> plans, std::string root);
    void RunTask(Step step, std::unique_ptr<Task> task, Then<Task> then) override;
    void StopStep() override;
    void StartValueCancelled() override;
    void RunEnded(ChangeCommand::Outcome& outcome) override;
    void RunReported() override;
    // One thing at a time: false, with the warning sound, while a job runs
    // or a preview is open.
    bool Idle();
    void JobDone(RunJob* job);
    bool Closing();

    UserNotifier& notifier_;
    std::shared_ptr<Platform> platform_;
    Clock& clock_;
    ProgressTracker& tracker_;
    DateDialog* dialog_ = nullptr;
    QPointer<RunJob> job_;
    Step step_ = Step::Change;  // the job in hand's
    bool closeWhenIdle_ = false;
    // The last change's files and times, a record for each folder it
    // changed, in memory only.
    std::vector<ChangeRecord> lastChange_;
    std::string undoRoot_;  // where the names of its folders are told from
    ChangeCommand command_;
    PreviewCommand* previews_;
};

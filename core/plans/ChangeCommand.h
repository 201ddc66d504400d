#pragma once

#include "core/dates/DateTime.h"
#include "core/plans/OffThread.h"
#include "core/plans/Plan.h"
#include "core/plans/RunResult.h"
#include "core/plans/Selection.h"

#include <cstddef>
#include <string>
#include <vector>

class Clock;
class DateDialog;
class PlanSequenceJob;
class Platform;
class UserNotifier;

// A change from start to end, in this order: the start value (the single
// file's date, read off the window's thread), the dialog, the plan, the job
// that runs it off the window's thread, then how it ended: the window's
// account first, then the messages. Ctrl+Z and the preview's plan join it at
// the plan. Only one runs at a time; keeping it so is the caller's.
class ChangeCommand {
public:
    // How a run ended, as the status line tells it.
    enum class Summary {
        Completed,
        Restored,
        Stopped,
        Failed,
        FailedLeftChanged,
        BeyondVolume,
        Abandoned,
        NothingChanged,
    };

    struct Outcome {
        Summary summary = Summary::Completed;
        bool restore = false;
        std::size_t done = 0;  // a restore counts the files it gave back
        std::size_t total = 0;
        std::size_t folders = 1;  // folders the run was to go through
        std::string root;         // the folder the names told start from
        std::string nameInHand;   // where it stopped or failed, below the run's root
        // One for each folder the run reached, in order.
        std::vector<RunResult> results;
    };

    // What the window makes of the command's ends.
    class Listener {
    public:
        virtual ~Listener() = default;
        // The start value was given up on while the file did not answer.
        virtual void StartValueCancelled() = 0;
        // A run has ended, before any message of it shows: the status line,
        // the list's times and what Ctrl+Z takes back next.
        virtual void RunEnded(Outcome& outcome) = 0;
        // A run's messages have been shown.
        virtual void RunReported() = 0;
    };

    ChangeCommand(OffThread& offThread, Platform& platform, Clock& clock, UserNotifier& notifier, Listener& listener);

    // The change on a selection; dialog stays open for as long as the command runs.
    void Change(Selection selection, DateDialog& dialog);
    // From the plan on: a preview's plan, or Ctrl+Z's restore.
    void Run(Plan plan);
    // The plans of several folders as one run, names told below root.
    void Run(std::vector<Plan> plans, std::string root = {});

private:
    class StartValueRead;
    class PlanRun;

    void Confirm(Selection selection, const DateTime& start, DateDialog& dialog);
    void Report(PlanSequenceJob& job, const OffThread::Ended& ended);

    OffThread& offThread_;
    Platform& platform_;
    Clock& clock_;
    UserNotifier& notifier_;
    Listener& listener_;
};

// Tells the user how a run ended, once its result is final: the failure
// (after the warning sound where it has one), then any file left alone or
// not given back, as notices. A run that ended well or was stopped shows
// nothing.
void ReportRunResult(const RunResult& result, UserNotifier& notifier);
// The same for a run over several folders, told as one.
void ReportRunResults(const std::vector<RunResult>& results, UserNotifier& notifier);

#pragma once

#include "core/dates/Clock.h"
#include "core/plans/ChangeCommand.h"
#include "core/plans/PlanJob.h"
#include "core/plans/Selection.h"
#include "core/plans/UserNotifier.h"
#include "tests/support/ListBrowser.h"

#include <memory>
#include <sys/stat.h>
#include <utility>

// The change command as the window runs it, on the calling thread: the start
// value, the dialog, the plan run by the program's own job, then the
// messages. What the window does on workers, step for step.
class UnstoppedRun final : public RunObserver {
public:
    void Advance(std::size_t, std::size_t, std::string_view) override {}
    bool ShouldStop() override { return false; }
};

inline Selection SelectionOf(const ListBrowser& browser)
{
    Selection selection{FileSet(browser.directory)};
    for (int i = 0; i < browser.EntryCount(); ++i) {
        if (browser.IsSelected(i)) {
            const std::string name = browser.EntryText(i);
            // As a listing sees it: a name that is a link when selected.
            struct stat status {};
            const bool link =
                ::lstat((selection.files.Folder() + name).c_str(), &status) == 0 && S_ISLNK(status.st_mode);
            selection.files.Add(name, link);
        }
    }
    return selection;
}

inline void RunChange(Selection selection, DateDialog& dialog, Platform& platform, Clock& clock, UserNotifier& notifier)
{
    if (selection.Empty()) {
        return;
    }
    DateTime start = clock.Now();
    if (selection.StartsFromFile()) {
        const StartValue read = ReadStartValue(selection, platform);
        if (!read.value) {
            notifier.ShowError(read.failure);
            return;
        }
        start = *read.value;
    }
    std::optional<Plan> plan = ConfirmChange(std::move(selection), start, dialog, clock.Now(), platform);
    if (!plan) {
        return;
    }
    UnstoppedRun observer;
    PlanJob job(std::make_shared<const Plan>(std::move(*plan)));
    job.Exec(platform, observer);
    ReportRunResult(job.TakeResult(), notifier);
}

inline void RunChange(const ListBrowser& browser, DateDialog& dialog, Platform& platform, Clock& clock,
                      UserNotifier& notifier)
{
    RunChange(SelectionOf(browser), dialog, platform, clock, notifier);
}

// A plan run to its end by the program's own job.
inline RunResult RunPlan(Plan plan, Platform& platform, RunObserver& observer)
{
    PlanJob job(std::make_shared<const Plan>(std::move(plan)));
    job.Exec(platform, observer);
    return job.TakeResult();
}

inline RunResult RunPlan(Plan plan, Platform& platform)
{
    UnstoppedRun observer;
    return RunPlan(std::move(plan), platform, observer);
}

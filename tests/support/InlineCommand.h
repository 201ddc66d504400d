#pragma once

#include "core/plans/ChangeCommand.h"
#include "core/plans/OffThread.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The change command the window runs, with each step that the window runs on
// a worker run at once on the calling thread instead, to its end: a test's
// exec(). Keeps how each run ended.
class InlineCommand final : private OffThread, private ChangeCommand::Listener {
public:
    InlineCommand(Platform& platform, Clock& clock, UserNotifier& notifier)
        : platform_(platform), command_(*this, platform, clock, notifier, *this)
    {
    }

    void Change(Selection selection, DateDialog& dialog) { command_.Change(std::move(selection), dialog); }
    // A plan from the plan on; how it ended.
    RunResult Run(Plan plan)
    {
        command_.Run(std::move(plan));
        return outcomes.back().results.front();
    }
    // Several folders' plans as one run; how it ended.
    ChangeCommand::Outcome Run(std::vector<Plan> plans, std::string root = {})
    {
        command_.Run(std::move(plans), std::move(root));
        return outcomes.back();
    }

    std::vector<ChangeCommand::Outcome> outcomes;

private:
    class Unstopped final : public RunObserver {
    public:
        std::string name;
        void Advance(std::size_t, std::size_t, std::string_view inHand) override { name.assign(inHand); }
        bool ShouldStop() override { return false; }
    };

    void RunTask(Step, std::unique_ptr<Task> task, Then<Task> then) override
    {
        Unstopped observer;
        Ended ended;
        try {
            task->Exec(platform_, observer);
        } catch (const std::exception& caught) {
            ended.error = caught.what();
        }
        ended.nameInHand = observer.name;
        then(*task, ended);
    }
    void StopStep() override {}
    void StartValueCancelled() override {}
    void RunEnded(ChangeCommand::Outcome& outcome) override { outcomes.push_back(outcome); }
    void RunReported() override {}

    Platform& platform_;
    ChangeCommand command_;
};

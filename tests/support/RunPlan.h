#pragma once

#include "core/plans/PlanJob.h"

#include <memory>
#include <utility>

// Goes on to the end, however many files there are.
class UnstoppedRun final : public RunObserver {
public:
    void Advance(std::size_t, std::size_t, std::string_view) override {}
    bool ShouldStop() override { return false; }
};

// A plan run to its end by the program's own job, on the calling thread.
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

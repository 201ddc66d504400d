#pragma once

#include "core/plans/ChangeCommand.h"
#include "core/plans/Plan.h"

#include <vector>

// What Ctrl+Z runs after a change: a restore of each folder that changed.
inline std::vector<Plan> UndoPlans(const ChangeCommand::Outcome& outcome)
{
    std::vector<Plan> plans;
    for (const RunResult& result : outcome.results) {
        if (!result.undo.Empty()) {
            plans.push_back(Plan::Restore(result.undo));
        }
    }
    return plans;
}

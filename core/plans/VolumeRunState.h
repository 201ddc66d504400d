#pragma once

#include "core/plans/BackgroundCloses.h"
#include "core/plans/HelperThreads.h"
#include "core/plans/PipelineDepth.h"
#include "core/plans/SetFiles.h"

// What the runs of several folders on one volume carry from one to the next.
struct VolumeRunState {
    SetFiles setFiles;      // of every folder run so far
    ObservedCosts learned;  // what the last folder's opens, closes and sets cost
    HelperThreads threads;  // lent to each folder's pipeline in turn
    // Declared after the threads that run them: waited for first.
    BackgroundCloses closes{threads};  // each folder's last closes
};

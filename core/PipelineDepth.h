#pragma once

#include <cstddef>

// What a run has seen of its file system so far, each a smoothed cost a file
// in nanoseconds; zero where nothing has been timed yet.
struct ObservedCosts {
    double open = 0;
    double fastestOpen = 0;
    double close = 0;
    double set = 0;  // the run's own time between two files
};

// How far ahead a run opens, and in what batches files move between threads.
struct PipelineDepth {
    std::size_t helpers = 1;     // helper threads wanted
    std::size_t lead = 4;        // files open or waiting to close at once
    std::size_t claimBatch = 1;  // files a helper opens before handing them over
    std::size_t runBatch = 1;    // ready files that wake a waiting run
    std::size_t closeBatch = 1;  // files gathered before they are closed together
};

// Where each call waits on a server (a share), many files are opened ahead
// and each goes over as soon as it is open; where a call costs a few
// microseconds (a local disk), files go over in batches, since waking a
// thread costs more than an open, with no more helpers than processors.
// Until an open has been timed, one file at a time: a batch opened blind on
// a share would wait out a call for every file in it. Helpers at most double
// from what there are.
PipelineDepth DepthFor(const ObservedCosts& costs, std::size_t helpersNow, std::size_t processors);

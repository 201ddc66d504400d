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

// How many threads call a volume at once, one rule for every job that reads
// ahead (a change opening the files it sets, a preview reading them):
//  - a volume is slow when even its fastest open takes longer than 50 µs: a
//    local disk answers in microseconds, a share waits on its server;
//  - on a fast volume another thread only adds processor time: at most one a
//    processor;
//  - on a slow one, threads share the waits: at most 48;
//  - within that, as many as the work asks for (wanted), at most doubling
//    what there are each time the job looks, and never fewer than there are.
// Until an open has been timed (fastestOpenNs zero) the threads stay as they
// are.
constexpr double kSlowOpenNs = 50'000;
constexpr std::size_t kMostThreadsOnSlowVolume = 48;
bool IsSlowVolume(double fastestOpenNs);
std::size_t ThreadsOnVolume(double fastestOpenNs, std::size_t wanted, std::size_t now, std::size_t processors);

// Files taken together where that saves calls: opened in one call to the
// platform (whose handles, numbered side by side, then close in few calls),
// and handed between threads at a time on a local disk.
constexpr std::size_t kFileBatch = 16;

// How far ahead a run opens, and in what batches files move between threads.
struct PipelineDepth {
    std::size_t helpers = 1;     // helper threads wanted
    std::size_t lead = 4;        // files open or waiting to close at once
    std::size_t claimBatch = 1;  // files a helper opens before handing them over
    std::size_t runBatch = 1;    // ready files that wake a waiting run
    std::size_t closeBatch = 1;  // files gathered before they are closed together
};

// Helpers by ThreadsOnVolume, as many as keep the sets busy: the time an
// open and a close take over the time the run spends on a file. Where each
// call waits on a server (a share), many files are opened ahead and each
// goes over as soon as it is open; where a call costs a few microseconds (a
// local disk), files go over in batches, since waking a thread costs more
// than an open. Until an open has been timed, one file at a time: a batch
// opened blind on a share would wait out a call for every file in it.
PipelineDepth DepthFor(const ObservedCosts& costs, std::size_t helpersNow, std::size_t processors);

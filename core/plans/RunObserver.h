#pragma once

#include <cstddef>
#include <string_view>

// What a run tells whoever waits for it while it goes, and how it learns to
// stop. A run may go on on another thread; every call comes from that thread.
class RunObserver {
public:
    virtual ~RunObserver() = default;

    // Before each file: how many are done, out of how many, and the name in hand.
    virtual void Advance(std::size_t done, std::size_t total, std::string_view name) = 0;
    // Asked between files, never in the middle of one.
    virtual bool ShouldStop() = 0;
    // The result is final: the run sets nothing more, and only closes what
    // it still holds, which may take as long as a file system likes.
    virtual void ResultReady() {}
};

#pragma once

#include "core/plans/RunObserver.h"

#include <functional>
#include <string>

class Platform;

// Where a command runs a step that may reach a file system: off the window's
// thread, so that the window keeps answering however long a share takes. The
// command goes on, on the window's thread, once the step has ended. The
// window's runs each step as a job followed by the progress window; a test's
// runs it at once on the calling thread.
class OffThread {
public:
    // Names the step for the user, and tells how it stops: a step that
    // changes files stops after the file in hand, one that only reads is
    // given up at once.
    enum class Step { ReadStartValue, Change, Restore };

    struct Ended {
        // The step did not come back: what it did to the file in hand is unknown.
        bool givenUp = false;
        // What escaped the step and ended it early; empty when nothing did.
        std::string error;
        // The name the step told of last.
        std::string nameInHand;
        // The window closes once the step has ended: nothing more is started.
        bool closing = false;
    };

    using Work = std::function<void(Platform&, RunObserver&)>;
    using Then = std::function<void(const Ended&)>;

    virtual ~OffThread() = default;

    virtual void Run(Step step, Work work, Then then) = 0;
};

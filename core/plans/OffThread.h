#pragma once

#include "core/plans/RunObserver.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

class Platform;

// Where a command runs a step that may reach a file system: off the window's
// thread, so that the window keeps answering however long a share takes. The
// command goes on, on the window's thread, once the step has ended. The
// window's runs each step as a job, one at a time; a test's runs it at once
// on the calling thread.
class OffThread {
public:
    // Names the step for the user, and tells how it stops: a step that
    // changes files stops after the file in hand, one that only reads is
    // given up at once.
    enum class Step { ReadStartValue, Change, Restore, ReadPreview };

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

    // A step's work, and what it leaves for the command once it has ended.
    // The runner keeps it until then; a step given up on while in a call
    // keeps it on its own, so that the call returns to something alive.
    class Task {
    public:
        virtual ~Task() = default;
        virtual void Exec(Platform& platform, RunObserver& observer) = 0;
    };

    template <class T> using Then = std::function<void(T& task, const Ended& ended)>;

    virtual ~OffThread() = default;

    // Runs the task, then hands it back with how the step ended.
    template <class T> void Run(Step step, std::unique_ptr<T> task, std::type_identity_t<Then<T>> then)
    {
        RunTask(step, std::move(task),
                [then = std::move(then)](Task& done, const Ended& ended) { then(static_cast<T&>(done), ended); });
    }
    // Asks the step in hand to stop, as the progress window's 中止 does.
    virtual void StopStep() = 0;

protected:
    virtual void RunTask(Step step, std::unique_ptr<Task> task, Then<Task> then) = 0;
};

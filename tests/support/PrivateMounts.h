#pragma once

#include <functional>
#include <string>

// How a check run with mounts of its own ended.
enum class PrivateMountsRun { Passed, Failed, CannotMount };

// Runs check in a child process with a mount namespace of its own and a
// small tmpfs mounted on tmpfsAt, so that nothing it mounts is seen outside
// (the tmpfs is unmounted before the child ends all the same). check gives
// Passed or Failed, or CannotMount where a mount it needs is refused.
PrivateMountsRun WithPrivateMounts(const std::string& tmpfsAt, const std::function<PrivateMountsRun()>& check);

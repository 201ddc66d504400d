/*
 * Forks a child that mounts the tmpfs in its own namespace, runs the check there and hands the
 * verdict back as its exit code.
 */
#include "tests/support/PrivateMounts.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

PrivateMountsRun WithPrivateMounts(const std::string& tmpfsAt, const std::function<PrivateMountsRun()>& check)
{
    const pid_t child = ::fork();
    if (child < 0) {
        return PrivateMountsRun::CannotMount;
    }
    if (child == 0) {
        // Mounts are made private first, because a new namespace can still share their propagation
        // and show the tmpfs outside.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", tmpfsAt.c_str(), "tmpfs", 0, "size=1m") != 0) {
            ::_exit(static_cast<int>(PrivateMountsRun::CannotMount));
        }
        const PrivateMountsRun run = check();
        ::umount2(tmpfsAt.c_str(), MNT_DETACH);
        ::_exit(static_cast<int>(run));
    }
    int status = 0;
    // A child killed by a signal has no exit code and counts as Failed.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return PrivateMountsRun::Failed;
    }
    return static_cast<PrivateMountsRun>(WEXITSTATUS(status));
}

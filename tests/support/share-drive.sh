# shellcheck shell=bash
# The start of a drive script that runs in a share with-loopfs.sh or
# with-sshfs.sh has mounted; sourced by it. Brings the session helpers and
# sets MOUNT (where the program is started), storage (the folder behind the
# share, where times are checked) and, on loopfs, rules (its hold rules).
# fail counts in $failures and goes on, so that one run reports every check;
# end_checks closes the drive.

# shellcheck source=SCRIPTDIR/slow-share-session.sh
source "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/slow-share-session.sh"

# shellcheck disable=SC2034  # for the sourcing drive
if [[ -n "${LOOPFS_MOUNT:-}" ]]; then
    export MOUNT=$LOOPFS_MOUNT
    storage=$LOOPFS_SOURCE
    rules=${LOOPFS_HOLD_RULES:-}
else
    export MOUNT=$SSHFS_MOUNT
    storage=$SSHFS_SOURCE
fi

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# end_checks COUNT: says all COUNT passed when nothing failed, and exits 1
# when anything did.
end_checks() {
    if ((failures == 0)); then
        echo "$1 passed, 0 failed"
    fi
    exit $((failures > 0))
}

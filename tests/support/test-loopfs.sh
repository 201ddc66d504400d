#!/usr/bin/env bash
# shellcheck disable=SC2016  # the inner scripts expand in the inner shell
# Checks the FUSE share the tests mount: last-write-only sets honoured by
# default and ignored with --drop-mtime-only (both answering success), the
# delay per call, the command's status passed on, and nothing left mounted
# after a failing or interrupted command. Exits 77 where FUSE cannot mount.
set -euo pipefail

here=$(dirname "$(realpath "$0")")
harness=$here/with-loopfs.sh
# shellcheck source=SCRIPTDIR/lib.sh
source "$here/lib.sh"
make_work_dir
mkdir "$work/source"
failures=0
# Counts the failure and goes on, unlike the shared fail: every check runs.
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
mounted() { grep -qF " $work/mount " /proc/self/mountinfo; }

old=$(date -d "2001-02-03 04:05:06" +%s)
new=$(date -d "2024-05-06 12:34:56" +%s)
reset() {
    printf 'contents\n' >"$work/source/file.txt"
    touch -d "@$old" "$work/source/file.txt"
}
# times_after [HARNESS_OPTIONS...]: sets only the last-write time through the
# share; prints touch's status, then the storage's mtime and atime.
times_after() {
    reset
    "$harness" "$@" "$work/source" "$work/mount" -- \
        bash -c 'status=0; touch -m -d "@$0" "$LOOPFS_MOUNT/file.txt" || status=$?; echo -n "$status "' "$new"
    stat -c '%Y %X' "$work/source/file.txt"
}

status=0
result=$(times_after) || status=$?
if ((status == 77)); then
    exit 77
fi
[[ "$result" == "0 $new $old" ]] || fail "a last-write-only set did not take as asked: $result"
result=$(times_after --drop-mtime-only)
[[ "$result" == "0 $old $old" ]] || fail "with --drop-mtime-only a last-write-only set must answer 0 and change nothing: $result"
reset
"$harness" --drop-mtime-only "$work/source" "$work/mount" -- touch -d "@$new" "$work/mount/file.txt"
[[ "$(stat -c '%Y %X' "$work/source/file.txt")" == "$new $new" ]] ||
    fail "with --drop-mtime-only a set of both times must still take"

# 40 names never looked up before: at least 40 calls of 5 ms.
for i in $(seq 40); do : >"$work/source/n$i"; done
ms=$("$harness" --delay-ms 5 "$work/source" "$work/mount" -- bash -c '
    start=$(date +%s%N); for i in $(seq 40); do [[ -e "$LOOPFS_MOUNT/n$i" ]]; done
    echo $((($(date +%s%N) - start) / 1000000))')
((ms >= 200)) || fail "40 look-ups with --delay-ms 5 took only $ms ms"

# A held call waits until its rule is gone; other calls go on meanwhile.
mkdir -p "$work/source/held" "$work/source/free"
result=$("$harness" --hold "$work/source" "$work/mount" -- bash -c '
    echo "opendir /held" >"$LOOPFS_HOLD_RULES"
    ls "$LOOPFS_MOUNT/held" >/dev/null & lister=$!
    for _ in $(seq 200); do grep -qx "opendir /held" "$LOOPFS_HOLD_RULES.held" 2>/dev/null && break; sleep 0.02; done
    grep -qx "opendir /held" "$LOOPFS_HOLD_RULES.held" || { echo "never held"; exit 0; }
    timeout 5 ls "$LOOPFS_MOUNT/free" >/dev/null || { echo "another folder waited"; exit 0; }
    kill -0 $lister 2>/dev/null || { echo "the held call ended"; exit 0; }
    : >"$LOOPFS_HOLD_RULES"
    timeout 5 tail --pid=$lister -f /dev/null || { echo "not released"; exit 0; }
    echo ok')
[[ "$result" == "ok" ]] || fail "--hold: $result"

# A "fail" line answers EIO to its calls only, for as long as it is there.
reset
: >"$work/source/other.txt"
touch -d "@$old" "$work/source/other.txt"
result=$("$harness" --hold "$work/source" "$work/mount" -- bash -c '
    echo "fail utimens /file.txt" >"$LOOPFS_HOLD_RULES"
    error=$(touch -m -d "@$0" "$LOOPFS_MOUNT/file.txt" 2>&1) && { echo "the set succeeded"; exit 0; }
    [[ "$error" == *"Input/output error"* ]] || { echo "not EIO: $error"; exit 0; }
    grep -qx "utimens /file.txt" "$LOOPFS_HOLD_RULES.failed" || { echo "not listed as failed"; exit 0; }
    touch -m -d "@$0" "$LOOPFS_MOUNT/other.txt" || { echo "another file failed"; exit 0; }
    : >"$LOOPFS_HOLD_RULES"
    touch -m -d "@$0" "$LOOPFS_MOUNT/file.txt" || { echo "still failing once the line was gone"; exit 0; }
    echo ok' "$new")
[[ "$result" == "ok" ]] || fail "fail rules: $result"

status=0
"$harness" "$work/source" "$work/mount" -- bash -c 'exit 3' || status=$?
((status == 3)) || fail "the command's status 3 came back as $status"
mounted && fail "still mounted after a failing command"

"$harness" "$work/source" "$work/mount" -- sleep 60 &
pid=$!
for _ in $(seq 100); do mounted && break; sleep 0.05; done
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
((status == 143)) || fail "an interrupted harness ended with $status"
mounted && fail "still mounted after the harness was interrupted"

if ((failures == 0)); then
    echo "loopfs: all checks passed"
fi
exit $((failures > 0))

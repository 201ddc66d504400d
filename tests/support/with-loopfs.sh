#!/usr/bin/env bash
# Runs a command while SOURCE_DIR is mounted at MOUNT_DIR through loopfs.py
# (a pass-through FUSE file system), then unmounts, also when the command
# fails or this script is interrupted. Exits with the command's status, or 77
# ("skipped", reason on stderr) when FUSE cannot mount here.
#   usage: with-loopfs.sh [--delay-ms N] [--drop-mtime-only] [--hold] SOURCE_DIR MOUNT_DIR -- COMMAND [ARGS...]
#          with-loopfs.sh [--delay-ms N] [--drop-mtime-only] [--hold] --temp -- COMMAND [ARGS...]
# --temp mounts an empty temporary folder, removed afterwards. The command sees
# LOOPFS_SOURCE, LOOPFS_MOUNT, LOOPFS_MODE (honest or drop-mtime-only) and
# LOOPFS_DELAY_MS in its environment. --hold gives it LOOPFS_HOLD_RULES, a
# file of "OP PATTERN" lines that hold matching calls until the line is
# removed (see loopfs.py; LOOPFS_HOLD_RULES.held lists the holds begun), and
# "fail OP PATTERN" lines that answer matching calls EIO (listed in
# LOOPFS_HOLD_RULES.failed).
set -euo pipefail

here=$(dirname "$(realpath "$0")")
usage() {
    echo "usage: $0 [--delay-ms N] [--drop-mtime-only] [--hold] (SOURCE_DIR MOUNT_DIR | --temp) -- COMMAND [ARGS...]" >&2
    exit 2
}
options=()
export LOOPFS_MODE=honest LOOPFS_DELAY_MS=0
temp=
hold=
while (($# > 0)); do
    case "$1" in
    --delay-ms) (($# >= 2)) || usage; options+=("$1" "$2"); LOOPFS_DELAY_MS=$2; shift 2 ;;
    --drop-mtime-only) options+=("$1"); LOOPFS_MODE=drop-mtime-only; shift ;;
    --hold) hold=yes; shift ;;
    --temp) temp=yes; shift ;;
    *) break ;;
    esac
done
source_dir=
mount_dir=
if [[ -n "$temp" ]]; then
    if (($# < 2)) || [[ "$1" != "--" ]]; then usage; fi
    shift 1
else
    if (($# < 4)) || [[ "$3" != "--" ]]; then usage; fi
    source_dir=$1
    mount_dir=$2
    shift 3
    [[ -d "$source_dir" ]] || { echo "$0: no folder $source_dir" >&2; exit 2; }
fi

skip() {
    echo "SKIP: FUSE cannot mount here: $*" >&2
    exit 77
}
[[ -c /dev/fuse ]] || skip "no /dev/fuse"
/usr/bin/python3 -c 'import fusepy' 2>/dev/null || /usr/bin/python3 -c 'from fuse import FUSE' 2>/dev/null ||
    skip "fusepy is not installed (Debian: python3-fusepy)"
if ((EUID != 0)) && ! command -v fusermount >/dev/null; then
    skip "fusermount is missing (Debian: fuse), needed to mount as a normal user"
fi

log=
hold_dir=
temp_dir=
fs_pid=
command_pid=
# shellcheck disable=SC2317  # called from the trap
mounted() { [[ -n "$mount_dir" ]] && grep -qF " $mount_dir " /proc/self/mountinfo; }
# shellcheck disable=SC2317  # runs as the EXIT trap
cleanup() {
    local status=$?
    trap - EXIT INT TERM HUP
    if [[ -n "$command_pid" ]] && kill -0 "$command_pid" 2>/dev/null; then
        kill -TERM "$command_pid" 2>/dev/null || true
        wait "$command_pid" 2>/dev/null || true
    fi
    if [[ -n "$fs_pid" ]]; then
        # SIGTERM makes libfuse unmount and end; a lazy unmount catches the rest.
        kill -TERM "$fs_pid" 2>/dev/null || true
        for _ in $(seq 100); do
            kill -0 "$fs_pid" 2>/dev/null || break
            sleep 0.05
        done
        kill -KILL "$fs_pid" 2>/dev/null || true
        wait "$fs_pid" 2>/dev/null || true
    fi
    if mounted; then
        fusermount -u -z "$mount_dir" 2>/dev/null || umount -l "$mount_dir" 2>/dev/null ||
            echo "$0: could not unmount $mount_dir" >&2
    fi
    [[ -z "$log" ]] || rm -f "$log"
    [[ -z "$hold_dir" ]] || rm -rf "$hold_dir"
    # Never removes through a mount that is still there.
    if [[ -n "$temp_dir" ]] && ! mounted; then
        rm -rf "$temp_dir"
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

log=$(mktemp)
if [[ -n "$hold" ]]; then
    hold_dir=$(mktemp -d)
    export LOOPFS_HOLD_RULES=$hold_dir/rules
    : >"$LOOPFS_HOLD_RULES"
    options+=(--hold-rules "$LOOPFS_HOLD_RULES")
fi
if [[ -n "$temp" ]]; then
    temp_dir=$(mktemp -d)
    source_dir=$temp_dir/source
    mount_dir=$temp_dir/mount
    mkdir "$source_dir"
fi
mkdir -p "$mount_dir"
mount_dir=$(realpath "$mount_dir")
LOOPFS_SOURCE=$(realpath "$source_dir")
export LOOPFS_SOURCE LOOPFS_MOUNT=$mount_dir

/usr/bin/python3 "$here/loopfs.py" "${options[@]}" "$source_dir" "$mount_dir" 2>"$log" &
fs_pid=$!
for _ in $(seq 200); do
    if ! kill -0 "$fs_pid" 2>/dev/null; then
        fs_status=0
        wait "$fs_pid" || fs_status=$?
        fs_pid=
        if ((fs_status == 77)); then
            skip "$(tr '\n' ' ' <"$log")"
        fi
        echo "$0: loopfs.py ended with status $fs_status before mounting:" >&2
        cat "$log" >&2
        exit 1
    fi
    mountpoint -q "$mount_dir" && break
    sleep 0.05
done
mountpoint -q "$mount_dir" || { cat "$log" >&2; echo "$0: $mount_dir was not mounted within 10 s" >&2; exit 1; }

# In the background so that a signal to this script is handled at once.
"$@" <&0 &
command_pid=$!
status=0
wait "$command_pid" || status=$?
command_pid=
if [[ -s "$log" ]]; then
    cat "$log" >&2
fi
exit "$status"

#!/usr/bin/env bash
# Runs a command under openbox in the current X display (see with-xvfb.sh),
# once openbox has taken the display: windows are framed, placed and moved
# by a real window manager. Exits 77 (skipped) when openbox is not installed.
#   usage: with-openbox.sh COMMAND [ARGS...]
set -euo pipefail

# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$(realpath "$0")")/lib.sh"
skip_without openbox xprop
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
# shellcheck disable=SC2016  # expanded when the script ends
on_exit 'kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null'
# Ready once it names itself on the root window, as a window manager does.
for _ in $(seq 200); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        break
    fi
    kill -0 "$wm" 2>/dev/null || { echo "openbox did not start" >&2; exit 1; }
    sleep 0.05
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || { echo "openbox never took the display" >&2; exit 1; }
"$@"

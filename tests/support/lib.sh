# shellcheck shell=bash
# Shared by the end-to-end tests and the benchmark scripts; source it:
#   source "$(dirname "$(realpath "$0")")/../support/lib.sh"
#
#   skip_without TOOL...        exits 77 (skipped, reason printed) when a command is missing
#   skip_unless CONDITION REASON   exits 77 with REASON when the command CONDITION fails
#   skip_without_a11y_bus       exits 77 unless pyatspi and the accessibility bus can be had
#   skip_without_x_and_a11y     skip_without Xvfb, xdotool and the session bus's tools, then
#                               skip_without_a11y_bus: what a test reading texts over the bus needs
#   fail MESSAGE                prints "FAIL: MESSAGE" and exits 1 (the exit actions run)
#   on_exit COMMAND             runs the string COMMAND on exit; the last added runs first
#   make_work_dir               sets $work to a new temporary folder (its real path: the
#                               program names files by it), removed on exit
#   make_tokyo_work_dir         make_work_dir, with TZ=Asia/Tokyo and LANG=C.UTF-8 exported:
#                               the zone and language the expected times and texts are in
#   make_empty_files DIR COUNT  creates empty files f0000001.txt ... in DIR, fast enough
#                               for a million
#   start_app                   starts $PROGRAM in the background in the current folder (it
#                               lists the folder it starts in); sets $app, ended on exit
#   with_x COMMAND [ARGS...]    runs a command in an X server of its own, on a display
#                               number no other run takes (see with-xvfb.sh)
#   wait_for_window TITLE [SECONDS]     prints the id of the visible window titled exactly TITLE
#   wait_for_no_window TITLE [SECONDS]  returns once no visible window has that title
#   wait_for_exit PID WHAT [SECONDS]    waits for a child to end with status 0
#   list_menu KEY [OPENER]      opens the menu of the list or tree that has the keyboard
#                               (Shift+F10, or the key OPENER such as Menu) and presses the
#                               entry with that mnemonic; fails when the menu never shows
# The waits fail with a message when the time (20 s unless given) runs out.
# $support is the folder of these helpers (with-loopfs.sh, window-texts.py...).

support=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
fdc_exit_actions=()

skip_without() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIP: $tool is not installed"
            exit 77
        fi
    done
}

# What a session with Orca needs (tests/a11y/orca-session.sh).
skip_without_orca() {
    skip_without orca speech-dispatcher openbox Xvfb dbus-run-session xdotool /usr/libexec/at-spi-bus-launcher
}

skip_unless() {
    if ! eval "$1" >/dev/null 2>&1; then
        echo "SKIP: $2"
        exit 77
    fi
}

skip_without_a11y_bus() {
    skip_unless "/usr/bin/python3 -c 'import pyatspi' && [[ -x /usr/libexec/at-spi-bus-launcher ]]" \
        "the accessibility bus or pyatspi is missing (Debian: at-spi2-core python3-pyatspi)"
}

skip_without_x_and_a11y() {
    skip_without Xvfb xdotool dbus-run-session dbus-send
    skip_without_a11y_bus
}

fail() {
    echo "FAIL: $*"
    exit 1
}

fdc_run_exit_actions() {
    local i
    for ((i = ${#fdc_exit_actions[@]} - 1; i >= 0; i--)); do
        eval "${fdc_exit_actions[i]}" || true
    done
}
trap fdc_run_exit_actions EXIT

on_exit() {
    fdc_exit_actions+=("$1")
}

make_work_dir() {
    # shellcheck disable=SC2034  # for the sourcing script
    work=$(realpath "$(mktemp -d)")
    # shellcheck disable=SC2016  # expanded when the script ends
    on_exit 'rm -rf "$work"'
}

make_tokyo_work_dir() {
    export TZ=Asia/Tokyo LANG=C.UTF-8
    make_work_dir
}

make_empty_files() {
    echo "Creating $2 files..." >&2
    /usr/bin/python3 - "$1" "$2" <<'PY'
import os, sys
folder, count = sys.argv[1], int(sys.argv[2])
fd = os.open(folder, os.O_DIRECTORY)
for i in range(1, count + 1):
    os.close(os.open("f%07d.txt" % i, os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd))
os.close(fd)
PY
}

start_app() {
    "$PROGRAM" &
    # shellcheck disable=SC2034  # for the sourcing script
    app=$!
    # shellcheck disable=SC2016  # expanded when the script ends
    on_exit 'kill "$app" 2>/dev/null'
}

with_x() {
    "$support/with-xvfb.sh" "$@"
}

wait_for_window() {
    local title=$1 seconds=${2:-20} id
    id=$(timeout "$seconds" xdotool search --sync --onlyvisible --name "^$title\$" 2>/dev/null | head -n1) ||
        fail "the window $title never appeared"
    [[ -n "$id" ]] || fail "the window $title never appeared"
    echo "$id"
}

wait_for_no_window() {
    local title=$1 seconds=${2:-20} i
    for ((i = 0; i < seconds * 10; i++)); do
        xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "the window $title did not close"
}

# wait_for_exit PID WHAT [SECONDS]: waits for a child to end and fails unless
# it ends in time with status 0; WHAT names it in the message.
wait_for_exit() {
    local pid=$1 what=$2 seconds=${3:-5} i status=0
    for ((i = 0; i < seconds * 10; i++)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "$what did not end"
    wait "$pid" || status=$?
    ((status == 0)) || fail "$what ended with status $status"
}

# list_menu KEY [OPENER]: the menu of the list or tree with the keyboard
# (Shift+F10 unless OPENER), then the entry with that mnemonic once the menu
# shows (a new window of the program's, with no title); fails when it never
# shows.
list_menu() {
    local before
    before=$(xdotool search --onlyvisible --class '^file-date-changer$' 2>/dev/null | sort) || true
    xdotool key "${2:-shift+F10}"
    for _ in $(seq 100); do
        if xdotool search --onlyvisible --class '^file-date-changer$' 2>/dev/null | sort | comm -13 <(echo "$before") - |
            grep -q .; then
            xdotool key "$1"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

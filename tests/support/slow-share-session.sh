# Drives the real program on a slow share under X; sourced (not run) by the
# slow-share end-to-end test and its benchmark. The caller sets PROGRAM,
# PROBE (wm-ping-probe), MOUNT (the share's mount point) and SCRATCH (a
# folder for the probe's output), and runs inside an X server with the
# share mounted.
# shellcheck shell=bash

fdc_session_support=$(dirname "$(realpath "${BASH_SOURCE[0]}")")

# COUNT files f0001.txt... in DIR, each holding its own name, with the given
# modification and access times.
make_files() {
    local dir=$1 count=$2 modified=$3 accessed=$4 i name
    for ((i = 1; i <= count; i++)); do
        printf -v name 'f%04d.txt' "$i"
        printf 'contents of %s\n' "$name" >"$dir/$name"
    done
    touch -m -d "$modified" "$dir"/f*.txt
    touch -a -d "$accessed" "$dir"/f*.txt
}

# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Starts the probe in the window manager's seat, watching for new windows
# titled like the main window (the progress window). Sets PROBE_PID.
start_probe() {
    PROBE_OUT=$SCRATCH/probe.out
    "$PROBE" --watch-title '日付の変更' >"$PROBE_OUT" &
    PROBE_PID=$!
    for _ in $(seq 100); do
        grep -q '^ready$' "$PROBE_OUT" && return 0
        sleep 0.05
    done
    echo "the ping probe did not start" >&2
    return 1
}

stop_probe() {
    if [[ -n "${PROBE_PID:-}" ]]; then
        kill -TERM "$PROBE_PID" 2>/dev/null || true
        wait "$PROBE_PID" 2>/dev/null || true
        PROBE_PID=
    fi
}

# Figures restart here: the longest wait for a ping and the first new window.
probe_mark() {
    PROBE_MARK_LINE=$(wc -l <"$PROBE_OUT")
    kill -USR1 "$PROBE_PID"
}

# Prints the probe's figures since the mark, one line.
probe_report() {
    local before
    before=$(grep -c '^max_ping_ms=' "$PROBE_OUT" || true)
    kill -USR2 "$PROBE_PID"
    for _ in $(seq 100); do
        if (($(grep -c '^max_ping_ms=' "$PROBE_OUT" || true) > before)); then
            grep '^max_ping_ms=' "$PROBE_OUT" | tail -n1
            return 0
        fi
        sleep 0.02
    done
    echo "the ping probe did not report" >&2
    return 1
}

# field NAME LINE: the value of NAME=VALUE in a probe report.
field() {
    sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p" <<<"$2"
}

# Waits up to SECONDS for a window titled like the main window to be mapped
# after the mark; prints its id (decimal, as xdotool prints ids).
wait_for_new_window() {
    local seconds=$1 line
    for _ in $(seq $((seconds * 50))); do
        line=$(tail -n +$((PROBE_MARK_LINE + 1)) "$PROBE_OUT" | grep -m1 '^title_mapped ' || true)
        if [[ -n "$line" ]]; then
            printf '%d\n' "$(field window "$line")"
            return 0
        fi
        sleep 0.02
    done
    return 1
}

visible() {
    xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -qx "$2"
}

# Starts the program in the share (it lists its working folder at start-up).
# Sets APP_PID and MAIN_WINDOW.
start_program() {
    (cd "$MOUNT" && exec "$PROGRAM") &
    APP_PID=$!
    MAIN_WINDOW=$(timeout 30 xdotool search --sync --onlyvisible --name '^日付の変更$' | head -n1) || {
        echo "the main window never appeared" >&2
        return 1
    }
}

# Waits until the program has used no processor time for a second: what it
# reads at start-up is read and shown.
wait_until_idle() {
    local before after
    before=$(awk '{ print $14 + $15 }' "/proc/$APP_PID/stat")
    while sleep 1; do
        after=$(awk '{ print $14 + $15 }' "/proc/$APP_PID/stat")
        ((after == before)) && return 0
        before=$after
    done
}

stop_program() {
    if [[ -n "${APP_PID:-}" ]]; then
        kill -TERM "$APP_PID" 2>/dev/null || true
        wait "$APP_PID" 2>/dev/null || true
        APP_PID=
    fi
}

# Selects every file and opens the date dialog with 変更; sets DIALOG.
# Keys sent while the folder is still being read wait in the queue.
open_date_dialog() {
    xdotool windowfocus --sync "$MAIN_WINDOW"
    sleep 0.5
    # Drive list -> directory list -> mask -> file list; select all; Tab to 変更.
    xdotool key --delay 80 Tab Tab Tab ctrl+a Tab Return
    DIALOG=$(timeout 30 xdotool search --sync --onlyvisible --name '^日付の設定$' | head -n1) || {
        echo "the date dialog never appeared" >&2
        return 1
    }
    xdotool windowfocus --sync "$DIALOG"
    sleep 0.3
}

# open_date_dialog_on_all MAIN: Ctrl+A and Enter in the main window's file
# list (again until the list has its files and the date dialog opens); prints
# the dialog's id, with the keyboard on it.
open_date_dialog_on_all() {
    local main=$1 dialog=
    for _ in $(seq 20); do
        xdotool windowfocus --sync "$main"
        xdotool key ctrl+a Return
        dialog=$(timeout 1 xdotool search --sync --onlyvisible --name '^日付の設定$' | head -n1) && [[ -n "$dialog" ]] && break
        dialog=
    done
    [[ -n "$dialog" ]] || {
        echo "the date dialog never opened" >&2
        return 1
    }
    xdotool windowfocus --sync "$dialog"
    sleep 0.3
    echo "$dialog"
}

# status_says TEXT: the main window's status line reads TEXT (within a few
# seconds); otherwise tells what it reads, and fails.
status_says() {
    local texts=
    for _ in $(seq 10); do
        texts=$(/usr/bin/python3 "$fdc_session_support/window-texts.py" 日付の変更 5 frame) || true
        grep -qxF "$1" <<<"$texts" && return 0
        sleep 0.3
    done
    echo "  the main window reads: $(tr '\n' '|' <<<"$texts")"
    return 1
}

# type_date YEAR MONTH DAY HOUR MINUTE SECOND: fills the dialog's fields,
# starting in the year field with its text selected; does not confirm.
type_date() {
    xdotool type --delay 40 "$1"
    local value
    for value in "${@:2}"; do
        xdotool key Tab
        xdotool type --delay 40 "$value"
    done
}

# begin_round ROUND: the program started, the date dialog open on every file
# and 2024-05-06 12:34:SS typed (not confirmed), SS an even second of the
# round's own so that every file really changes; sets second to SS and epoch
# to that time in seconds.
begin_round() {
    # shellcheck disable=SC2034  # for the sourcing script
    second=$(printf '%02d' $(($1 * 2)))
    # shellcheck disable=SC2034  # for the sourcing script
    epoch=$(date -d "2024-05-06 12:34:$second" +%s)
    start_program
    open_date_dialog
    type_date 2024 05 06 12 34 "$second"
}

# mtime_of FILE...: the modification times to the nanosecond, one per line,
# as SECONDS.NANOSECONDS; a date set to the second ends in .000000000.
mtime_of() {
    stat -c %.9Y "$@"
}

# Waits up to SECONDS until FILE has exactly the whole-second time EPOCH.
wait_for_mtime() {
    local file=$1 epoch=$2 seconds=$3
    for _ in $(seq $((seconds * 20))); do
        [[ "$(mtime_of "$file")" == "$epoch.000000000" ]] && return 0
        sleep 0.05
    done
    return 1
}

#!/usr/bin/env bash
# End-to-end on a share that stops answering: a FUSE pass-through whose
# chosen calls are held until the test releases them, the program started in
# it, a ping probe in the window manager's seat.
#
# One file selected while its open is held: 変更 gives the window back at
# once (it answers every ping), the progress window appears, and the dialog
# opens once the share answers. Then a change of six files whose third set
# never comes back: Esc in the progress window gives the window back within
# 3 s, the status line names the stuck file (read over the accessibility bus
# where there is one), the files before the stuck one carry the new date and
# those after it keep theirs, and Ctrl+Q then ends the program within 3 s
# without waiting for the stuck call.
#   usage: run-stuck-share-e2e.sh PROGRAM WM_PING_PROBE
set -euo pipefail

program=$(realpath "$1")
probe=$(realpath "$2")
# shellcheck source=SCRIPTDIR/../support/lib.sh
source "$(dirname "$(realpath "$0")")/../support/lib.sh"
skip_without Xvfb xdotool

make_tokyo_work_dir
mkdir "$work/source" "$work/scratch"
for name in f.txt g1.txt g2.txt g3.txt g4.txt g5.txt; do
    printf 'contents of %s\n' "$name" >"$work/source/$name"
done
touch -m -d "2001-02-03 04:05:06" "$work/source/"*.txt


cat >"$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -euo pipefail
source "$SUPPORT/share-drive.sh"
# shellcheck disable=SC2317  # runs as the EXIT trap
finish() { : >"$rules"; stop_program; stop_probe; }
trap finish EXIT

# The status line is read over a private accessibility bus where there is one.
a11y=
if [[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]] && /usr/bin/python3 -c 'import pyatspi' 2>/dev/null &&
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1; then
    a11y=yes
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
else
    echo "note: no accessibility bus; the status line is not read"
fi

old=$(date -d "2001-02-03 04:05:06" +%s)
new=$(date -d "2024-05-06 12:34:56" +%s)

# Waits up to SECONDS until the share holds the call "OP PATH".
wait_for_hold() {
    local call=$1 seconds=$2
    for _ in $(seq $((seconds * 50))); do
        grep -qxF "$call" "$rules.held" 2>/dev/null && return 0
        sleep 0.02
    done
    return 1
}

# The program has ended: gone, or its main thread has exited and only a
# thread the kernel keeps in a call the share has not answered is left (it
# cannot be killed until the share answers, whatever the program does).
# A process that ends between two looks is gone by the second: its state
# is read once, and a state no longer there counts as ended.
program_ended() {
    local stat
    stat=$(cat "/proc/$APP_PID/stat" 2>/dev/null) || return 0
    [[ -z "$stat" || "$(sed 's/.*) //' <<<"$stat" | cut -d' ' -f1)" == Z ]]
}

# Waits up to SECONDS until no window titled TITLE with the id WINDOW shows.
wait_until_gone() {
    local title=$1 window=$2 seconds=$3
    for _ in $(seq $((seconds * 50))); do
        visible "$title" "$window" || return 0
        sleep 0.02
    done
    return 1
}

start_probe
start_program
xdotool windowfocus --sync "$MAIN_WINDOW"
sleep 0.5

# --- One file, its open held ---------------------------------------------------
echo "open /f.txt" >"$rules"
probe_mark
# Drive list -> directory list -> mask "f.txt" -> file list, all of it; 変更.
xdotool key --delay 80 Tab Tab ctrl+a
xdotool type --delay 40 f.txt
xdotool key Return
# The list is read again in the background; 変更 acts only on a complete one.
sleep 1
xdotool key --delay 80 Tab ctrl+a Tab Return
wait_for_hold "open /f.txt" 10 || fail "the start value was never read from the share"
if progress=$(wait_for_new_window 10); then
    # The window goes on answering while the share keeps the file.
    sleep 1
    report=$(probe_report)
    echo "start value held: $report"
    max_ping=$(field max_ping_ms "$report")
    awk -v ms="$max_ping" 'BEGIN { exit !(ms < 250) }' ||
        fail "the windows went ${max_ping} ms without answering while the start value was held (limit 250 ms)"
    (($(field answered "$report") > 0)) || fail "no ping was answered while the start value was held"
    : >"$rules"
    if dialog=$(timeout 10 xdotool search --sync --onlyvisible --name '^日付の設定$' | head -n1); then
        wait_until_gone '^日付の変更$' "$progress" 5 || fail "the progress window stayed over the dialog"
        xdotool windowfocus --sync "$dialog"
        xdotool key Escape
        wait_until_gone '^日付の設定$' "$dialog" 5 || fail "the dialog did not close on Esc"
    else
        fail "the dialog did not open once the share answered"
    fi
else
    fail "no progress window appeared while the start value was held"
    : >"$rules"
fi
[[ "$(stat -c %Y "$storage/f.txt")" == "$old" ]] || fail "a cancelled dialog changed f.txt"

# --- Six files, the third set never comes back ----------------------------------
xdotool windowfocus --sync "$MAIN_WINDOW"
echo "utimens /g2.txt" >"$rules"
# Back to the mask: every file again, all of them, 変更.
xdotool key --delay 80 shift+Tab shift+Tab ctrl+a
xdotool type --delay 40 '*.*'
xdotool key Return
sleep 1
xdotool key --delay 80 Tab ctrl+a Tab Return
dialog=$(timeout 10 xdotool search --sync --onlyvisible --name '^日付の設定$' | head -n1) || {
    echo "FAIL: the date dialog never appeared"
    exit 1
}
xdotool windowfocus --sync "$dialog"
sleep 0.3
xdotool type --delay 40 2024
for value in 05 06 12 34 57; do
    xdotool key Tab
    xdotool type --delay 40 "$value"
done
probe_mark
xdotool key Return
wait_for_hold "utimens /g2.txt" 10 || fail "the third file's set was never held"
if progress=$(wait_for_new_window 10); then
    xdotool windowfocus --sync "$progress"
    stopped=$(date +%s%N)
    xdotool key Escape
    wait_until_gone '^日付の変更$' "$progress" 10 || fail "the progress window stayed after Esc"
    given_back_ms=$((($(date +%s%N) - stopped) / 1000000))
    echo "window given back ${given_back_ms} ms after Esc"
    ((given_back_ms <= 3000)) || fail "the window came back ${given_back_ms} ms after Esc (limit 3000 ms)"
    grep -qxF "utimens /g2.txt" "$rules" || fail "the hold ended early"

    probe_mark
    sleep 0.5
    report=$(probe_report)
    echo "after the stop: $report"
    (($(field answered "$report") > 0)) || fail "the main window does not answer after the stop"
    (($(field mapped "$report") == 1)) || fail "a window besides the main window is open after the stop: $report"
    if [[ -n "$a11y" ]]; then
        expected="6 個中 2 個のファイルを変更して中止しました。「g2.txt」は応答がなく、日付が変わったかどうか分かりません。"
        texts=$(/usr/bin/python3 "$SUPPORT/window-texts.py" 日付の変更 10 frame) || true
        grep -qxF "$expected" <<<"$texts" || fail "the status line does not name the stuck file: $texts"
    fi

    xdotool windowfocus --sync "$MAIN_WINDOW"
    asked=$(date +%s%N)
    xdotool key ctrl+q
    ended=
    for _ in $(seq 250); do
        program_ended && ended=yes && break
        sleep 0.02
    done
    ended_ms=$((($(date +%s%N) - asked) / 1000000))
    if [[ -n "$ended" ]]; then
        echo "ended ${ended_ms} ms after Ctrl+Q"
        ((ended_ms <= 3000)) || fail "the program took ${ended_ms} ms to end (limit 3000 ms)"
        xdotool search --onlyvisible --name '^日付の' >/dev/null 2>&1 && fail "a window of the program still shows"
        # Once the share answers, the last thread goes too, and the status is the program's own.
        : >"$rules"
        status=0
        timeout 10 tail --pid="$APP_PID" -f /dev/null || fail "the process stayed after the share answered"
        wait "$APP_PID" || status=$?
        APP_PID=
        ((status == 0)) || fail "the program ended with status $status"
    else
        fail "the program did not end on Ctrl+Q while a call was stuck (${ended_ms} ms)"
    fi
else
    fail "no progress window appeared while the set was held"
fi
: >"$rules"

for name in f.txt g1.txt; do
    [[ "$(stat -c %Y "$storage/$name")" == "$new" ]] || fail "$name, before the stuck file, lacks the new date: $(stat -c %y "$storage/$name")"
done
for name in g3.txt g4.txt g5.txt; do
    [[ "$(stat -c %Y "$storage/$name")" == "$old" ]] || fail "$name, after the stuck file, was changed"
done
end_checks 2
DRIVE
chmod +x "$work/drive.sh"

session=()
if command -v dbus-run-session >/dev/null; then
    session=(dbus-run-session --)
fi
WORK=$work SUPPORT=$support PROGRAM=$program PROBE=$probe SCRATCH=$work/scratch \
    "$support/with-loopfs.sh" --hold "$work/source" "$work/mount" -- \
    "$support/with-xvfb.sh" "${session[@]}" "$work/drive.sh"

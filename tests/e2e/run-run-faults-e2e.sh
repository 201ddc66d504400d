#!/usr/bin/env bash
# End-to-end: runs that meet a failing or stuck call on another file than the
# one being set, on a share answering each call after 5 ms (a FUSE
# pass-through whose chosen calls fail or are held), 200 files f000..f199,
# the real program driven with keys under Xvfb. Times are checked on the
# storage to the nanosecond, texts over the accessibility bus, and each row
# checked against its file after every run.
#
# a. f100's set fails (EIO) while f102's open is held: after Ctrl+A, Enter,
#    Enter the error box 「日付がｾｯﾄできません。」 shows within 3 s of the
#    failure, the status line says the run stopped at f100 after 100 files,
#    f000..f099 carry the new time and the rest their own; Ctrl+Z (the hold
#    still in place) gives the 100 back to the nanosecond.
# b. An early file's close is held (its flush: the call close() waits for;
#    the release that follows is never waited for): all 200 are set, the
#    progress window goes away while the close still hangs, the status says
#    200 changed, and Ctrl+Z (once the share answers) gives every file back.
# c. f010's open is held and Esc is pressed once the progress window shows:
#    the window comes back within 3 s, the status names f010 as not
#    answering, and Ctrl+Z takes back exactly f000..f009.
# Exits 77 where FUSE, a display or the accessibility bus cannot be had.
#   usage: run-run-faults-e2e.sh PROGRAM [SCREENSHOT_DIR]
set -euo pipefail

program=$(realpath "$1")
shots=${2:+$(realpath "$2")}
# shellcheck source=SCRIPTDIR/../support/lib.sh
source "$(dirname "$(realpath "$0")")/../support/lib.sh"
skip_without_x_and_a11y

make_tokyo_work_dir
mkdir "$work/source" "$work/scratch"
# Each file its own time, with nanoseconds, so that a file given another's
# time back shows.
/usr/bin/python3 - "$work/source" <<'PY'
import os, sys
base = 981140706  # 2001-02-03 04:05:06 in Tokyo
for i in range(200):
    path = os.path.join(sys.argv[1], "f%03d" % i)
    with open(path, "w") as f:
        f.write("contents of f%03d\n" % i)
    os.utime(path, ns=(base * 10**9 + 7, (base + 61 * i) * 10**9 + 123456789 - 1000 * i))
PY
if [[ "$(stat -c %.9Y "$work/source/f000")" != *.123456789 ]]; then
    echo "SKIP: $work keeps no nanoseconds in file times"
    exit 77
fi

cat >"$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -euo pipefail
source "$SUPPORT/share-drive.sh"
# Ends the test at once; the exit trap lets the share answer and ends the program.
abort() { echo "FAIL: $*"; exit 1; }
# shellcheck disable=SC2317  # runs as the EXIT trap
finish() { : >"$rules"; stop_program; }
trap finish EXIT

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# The storage's modification times of every file, "NAME SECONDS.NANOSECONDS" a line.
times_now() { (cd "$storage" && stat -c '%n %.9Y' f*); }
# time_of SNAPSHOT NAME
time_of() { sed -n "s/^$2 //p" <<<"$1"; }

# same_as SNAPSHOT FIRST LAST: files fFIRST..fLAST have the times of SNAPSHOT.
same_as() {
    local now i name
    now=$(times_now)
    for ((i = $2; i <= $3; i++)); do
        printf -v name 'f%03d' "$i"
        [[ "$(time_of "$now" "$name")" == "$(time_of "$1" "$name")" ]] || {
            echo "  $name: $(time_of "$now" "$name"), expected $(time_of "$1" "$name")"
            return 1
        }
    done
}
# wait_same_as SECONDS SNAPSHOT FIRST LAST
wait_same_as() {
    for _ in $(seq $(($1 * 10))); do
        same_as "$2" "$3" "$4" >/dev/null && return 0
        sleep 0.1
    done
    same_as "$2" "$3" "$4"
}
# all_at TIME FIRST LAST: files fFIRST..fLAST have the modification time TIME.
all_at() {
    local got
    got=$( (cd "$storage" && for ((i = $2; i <= $3; i++)); do printf 'f%03d\n' "$i"; done | xargs stat -c %.9Y) | sort -u)
    [[ "$got" == "$1" ]] || { echo "  found: $(tr '\n' ' ' <<<"$got")"; return 1; }
}
wait_all_at() {
    for _ in $(seq $(($1 * 10))); do
        all_at "$2" "$3" "$4" >/dev/null && return 0
        sleep 0.1
    done
    all_at "$2" "$3" "$4"
}

# Waits up to SECONDS until LINE is in FILE; prints when it was first seen (ms).
wait_line() {
    local file=$1 line=$2 seconds=$3
    for _ in $(seq $((seconds * 50))); do
        if grep -qxF "$line" "$file" 2>/dev/null; then
            now_ms
            return 0
        fi
        sleep 0.02
    done
    return 1
}

# Windows titled like the main window besides it: the progress window.
progress_id() { xdotool search --onlyvisible --name '^日付の変更$' 2>/dev/null | grep -vx "$MAIN_WINDOW" | head -n1; }
box_id() { xdotool search --onlyvisible --name '^ｴﾗｰ$' 2>/dev/null | head -n1; }
# wait_for ID_FUNCTION SECONDS: prints the id once the window shows.
wait_for() {
    local id
    for _ in $(seq $(($2 * 50))); do
        id=$($1) && [[ -n "$id" ]] && { echo "$id"; return 0; }
        sleep 0.02
    done
    return 1
}
# wait_gone ID_FUNCTION SECONDS
wait_gone() {
    for _ in $(seq $(($2 * 50))); do
        [[ -z "$($1)" ]] && return 0
        sleep 0.02
    done
    return 1
}


# rows_show NAME...: within a few seconds, each named row of the file list
# shows the time its file has on the storage (to the second).
rows_show() {
    local rows= name missing
    for _ in $(seq 10); do
        rows=$(/usr/bin/python3 "$SUPPORT/list-rows.py" 5) || true
        missing=
        for name in "$@"; do
            grep -qxF "$name $(date -d "@$(stat -c %Y "$storage/$name")" '+%Y/%m/%d %H:%M:%S')" <<<"$rows" ||
                missing+=" $name"
        done
        [[ -z "$missing" ]] && return 0
        sleep 0.3
    done
    for name in $missing; do
        echo "  the row of $name reads '$(grep "^$name " <<<"$rows")'; on the storage: $(stat -c %y "$storage/$name")"
    done
    return 1
}

# From the file list: Ctrl+A and Enter (again until the list has its files
# and the date dialog opens), then Enter: the date it offers, unedited.
change_all_now() {
    open_date_dialog_on_all "$MAIN_WINDOW" >/dev/null || abort "the date dialog never opened"
    xdotool key Return
}

undo() {
    xdotool windowfocus --sync "$MAIN_WINDOW"
    xdotool key ctrl+z
}

# The new time of a change: the one f000 got, a whole second.
new_time() { time_of "$(times_now)" f000; }

dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
start_program
xdotool windowfocus --sync "$MAIN_WINDOW"
sleep 0.5
# Drive list -> folder tree -> mask -> file list.
xdotool key --delay 80 Tab Tab Tab

# --- a. f100's set fails, f102's open is held ---------------------------------
before=$(times_now)
printf '%s\n' "fail utimens /f100" "open /f102" >"$rules"
change_all_now
failed_at=$(wait_line "$rules.failed" "utimens /f100" 30) || abort "(a) f100 was never set"
if box=$(wait_for box_id 10); then
    shown_ms=$(($(now_ms) - failed_at))
    echo "(a) the error box showed ${shown_ms} ms after f100's set failed"
    ((shown_ms <= 3000)) || fail "(a) the error box showed ${shown_ms} ms after the failure (limit 3000 ms)"
else
    abort "(a) no error box within 10 s of f100's failure"
fi
grep -qxF "open /f102" "$rules.held" || fail "(a) f102 was never opened ahead: the hold tested nothing"
grep -qxF "open /f102" "$rules" || fail "(a) the hold of f102 ended early"
texts=$(/usr/bin/python3 "$SUPPORT/window-texts.py" ｴﾗｰ 5) || true
grep -qxF "日付がｾｯﾄできません。" <<<"$texts" || fail "(a) the error box reads: $texts"
[[ -z "$(progress_id)" ]] || fail "(a) the progress window stays beside the error box"
if [[ -n "$SHOTS" ]]; then
    xdotool windowfocus --sync "$box"
    sleep 0.3
    import -window "$box" "$SHOTS/run-fault-set-failed.png" && echo "(a) screenshot: $SHOTS/run-fault-set-failed.png"
fi
xdotool windowfocus --sync "$box"
xdotool key Return
wait_gone box_id 5 || abort "(a) the error box did not close on Enter"
new=$(new_time)
[[ "$new" == *.000000000 && "$new" != "$(time_of "$before" f000)" ]] || fail "(a) f000 did not get a new date: $new"
all_at "$new" 0 99 || fail "(a) f000..f099 do not all carry the new time $new"
same_as "$before" 100 199 || fail "(a) a file from f100 on was changed"
status_says "200 個中 100 個のファイルを変更し、「f100」で止まりました。" || fail "(a) the status line does not say where the run stopped"
rows_show f000 f099 f100 f101 || fail "(a) after the failure a row shows a time its file does not have"
undo
wait_same_as 20 "$before" 0 199 || fail "(a) Ctrl+Z did not give f000..f099 their times back to the nanosecond"
status_says "100 個のファイルを元に戻しました。" || fail "(a) the status line does not say 100 files were restored"
rows_show f000 f099 f100 || fail "(a) after Ctrl+Z a row shows a time its file does not have"
: >"$rules"
# Let go, f102's open returns and the file is closed untouched.
sleep 1
same_as "$before" 0 199 || fail "(a) a file changed once the share answered"
echo "(a) done"

# --- b. An early file's close is held -----------------------------------------
before=$(times_now)
: >"$rules.held"
printf '%s\n' "flush /f005" "release /f005" >"$rules"
change_all_now
progress=$(wait_for progress_id 10) || fail "(b) no progress window showed"
for _ in $(seq 100); do
    [[ "$(new_time)" != "$(time_of "$before" f000)" ]] && break
    sleep 0.1
done
new=$(new_time)
wait_all_at 30 "$new" 0 199 || abort "(b) not every file was set"
set_at=$(now_ms)
grep -qxF "flush /f005" "$rules.held" || fail "(b) f005's close was never held: the hold tested nothing"
if wait_gone progress_id 10; then
    echo "(b) the progress window went $(($(now_ms) - set_at)) ms after the last file was seen set"
else
    fail "(b) the progress window stayed though every file was set"
fi
grep -qxF "flush /f005" "$rules" || fail "(b) the hold of f005 ended early"
[[ -z "$(box_id)" ]] || fail "(b) an error box showed"
status_says "200 個のファイルの日付を変更しました。" || fail "(b) the status line does not say all 200 changed"
# The share answers again (each close of f005 would hang while the rule is
# there, the one of a Ctrl+Z too); what the run recorded is all there.
: >"$rules"
undo
wait_same_as 20 "$before" 0 199 || fail "(b) Ctrl+Z did not give every file its time back to the nanosecond"
status_says "200 個のファイルを元に戻しました。" || fail "(b) the status line does not say 200 were restored"
[[ -z "$(box_id)" ]] || fail "(b) an error box showed after Ctrl+Z"
: >"$rules"
same_as "$before" 0 199 || fail "(b) not every file has its own time back"
echo "(b) done"

# --- c. f010's open held, Esc -------------------------------------------------
before=$(times_now)
: >"$rules.held"
echo "open /f010" >"$rules"
change_all_now
progress=$(wait_for progress_id 10) || abort "(c) no progress window showed"
wait_line "$rules.held" "open /f010" 10 >/dev/null || abort "(c) f010's open was never held"
xdotool windowfocus --sync "$progress"
stopped=$(now_ms)
xdotool key Escape
if wait_gone progress_id 10; then
    back_ms=$(($(now_ms) - stopped))
    echo "(c) the window came back ${back_ms} ms after Esc"
    ((back_ms <= 3000)) || fail "(c) the window came back ${back_ms} ms after Esc (limit 3000 ms)"
else
    fail "(c) the progress window stayed after Esc"
fi
grep -qxF "open /f010" "$rules" || fail "(c) the hold of f010 ended early"
[[ -z "$(box_id)" ]] || fail "(c) an error box showed after a stop"
new=$(new_time)
all_at "$new" 0 9 || fail "(c) f000..f009 do not all carry the new time $new"
same_as "$before" 10 199 || fail "(c) a file from f010 on was changed"
status_says "200 個中 10 個のファイルを変更して中止しました。「f010」は応答がなく、日付が変わったかどうか分かりません。" ||
    fail "(c) the status line does not name f010 as not answering"
# The file in hand, its time unknown to the program, is read again.
rows_show f000 f009 f010 f011 || fail "(c) after the stop a row shows a time its file does not have"
undo
wait_same_as 20 "$before" 0 199 || fail "(c) Ctrl+Z did not give f000..f009 their times back"
status_says "10 個のファイルを元に戻しました。" || fail "(c) Ctrl+Z did not take back exactly 10 files"
rows_show f000 f009 f010 || fail "(c) after Ctrl+Z a row shows a time its file does not have"
: >"$rules"
sleep 1
same_as "$before" 0 199 || fail "(c) a file changed once the share answered"
echo "(c) done"

end_checks 3
DRIVE
chmod +x "$work/drive.sh"

WORK=$work SUPPORT=$support PROGRAM=$program SCRATCH=$work/scratch SHOTS=$shots \
    "$support/with-loopfs.sh" --delay-ms 5 --hold "$work/source" "$work/mount" -- \
    "$support/with-xvfb.sh" dbus-run-session -- "$work/drive.sh"

#!/usr/bin/env bash
# End-to-end: Ctrl+Z takes the last change back, in the real program under a
# real X server, driven with the keyboard.
#
# Three files whose times carry nanoseconds are changed through the dialog;
# Ctrl+Z in the main window gives all three their former modification times
# to the nanosecond, and a second Ctrl+Z changes nothing and shows nothing.
# Then a second change, after which another program sets one file's time:
# Ctrl+Z restores the other two, leaves that one with the other program's
# time and names it in a notice (the program's caption, not an error box),
# read through the accessibility bus.
# Access times and contents stay as they were throughout; a file made after
# the change is never touched.
#   usage: run-undo-e2e.sh PROGRAM [SCREENSHOT_DIR]
set -euo pipefail

program=$(realpath "$1")
shots=${2:+$(realpath "$2")}
# shellcheck source=SCRIPTDIR/../support/lib.sh
source "$(dirname "$(realpath "$0")")/../support/lib.sh"
skip_without_x_and_a11y

make_tokyo_work_dir
mkdir "$work/files"
files=(a.txt b.txt c.txt)
declare -A modified=(
    [a.txt]="2001-02-03 04:05:06.123456789"
    [b.txt]="2003-04-05 06:07:08.987654321"
    [c.txt]="1999-12-31 23:59:59.000000001"
)
declare -A accessed=(
    [a.txt]="2002-01-01 00:00:00.111111111"
    [b.txt]="2002-02-02 02:02:02.222222222"
    [c.txt]="2002-03-03 03:03:03.333333333"
)
for name in "${files[@]}"; do
    printf 'contents of %s\n' "$name" >"$work/files/$name"
    touch -m -d "${modified[$name]}" "$work/files/$name"
    touch -a -d "${accessed[$name]}" "$work/files/$name"
done
if [[ "$(stat -c %.9Y "$work/files/a.txt")" != *.123456789 ]]; then
    echo "SKIP: $work keeps no nanoseconds in file times"
    exit 77
fi


cat >"$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -euo pipefail
# type_date and status_says.
source "$SUPPORT/slow-share-session.sh"
files_dir=$WORK/files
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# Ends the test at once, the program with it.
abort() { echo "FAIL: $*"; kill "$app" 2>/dev/null || true; exit 1; }
shot() { if [[ -n "$SHOTS" ]] && command -v import >/dev/null; then import -window "$1" "$SHOTS/$2"; fi; }
mtime() { stat -c %.9Y "$files_dir/$1"; }
# A message box: an error, or a notice under the program's own caption.
box_id() { xdotool search --onlyvisible --name '^(ｴﾗｰ|日付の変更)$' 2>/dev/null | grep -vx "$main" | head -n1; }
box_visible() { [[ -n "$(box_id)" ]]; }

# waits_for SECONDS NAME=TIME...: until every named file has exactly that
# modification time (SECONDS.NANOSECONDS).
waits_for() {
    local seconds=$1 pair all
    shift
    for _ in $(seq $((seconds * 20))); do
        all=1
        for pair in "$@"; do
            [[ "$(mtime "${pair%%=*}")" == "${pair#*=}" ]] || { all=0; break; }
        done
        ((all)) && return 0
        sleep 0.05
    done
    for pair in "$@"; do
        echo "  ${pair%%=*}: $(mtime "${pair%%=*}"), expected ${pair#*=}"
    done
    return 1
}

# change_all YEAR MONTH DAY HOUR MINUTE SECOND, with the focus in the file
# list: selects every file, presses 変更, types the date and confirms.
change_all() {
    xdotool key --delay 80 ctrl+a Tab Return
    local dialog
    dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^日付の設定$' | head -n1) ||
        abort "the date dialog never appeared"
    xdotool windowfocus --sync "$dialog"
    sleep 0.3
    type_date "$@"
    xdotool key Return
}

undo() {
    xdotool windowfocus --sync "$main"
    xdotool key ctrl+z
}

declare -A original
for name in a.txt b.txt c.txt; do
    original[$name]=$(mtime "$name")
done
# Odd seconds are stored as the even second below, in Tokyo time.
first=$(date -d "2024-05-06 12:34:56" +%s).000000000
second=$(date -d "2023-03-04 05:06:08" +%s).000000000

# Qt joins the accessibility bus only once it is there.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
cd "$files_dir"
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$PROGRAM" &
app=$!
main=$(timeout 20 xdotool search --sync --onlyvisible --name '^日付の変更$' | head -n1) ||
    abort "the main window never appeared"
xdotool windowfocus --sync "$main"
sleep 0.5

# --- A change taken back ------------------------------------------------------
# Drive list -> directory list -> mask -> file list.
xdotool key --delay 80 Tab Tab Tab
change_all 2024 05 06 12 34 57
waits_for 20 a.txt="$first" b.txt="$first" c.txt="$first" || abort "the change did not reach every file"
# A file that appears after the change is no part of it.
printf 'contents of d.txt\n' >d.txt
touch -m -d "2005-05-05 05:05:05.555555555" d.txt
touch -a -d "2006-06-06 06:06:06.666666666" d.txt
d_mtime=$(mtime d.txt)
# The run reports its end right after the last file; give it that moment.
sleep 1
undo
waits_for 20 a.txt="${original[a.txt]}" b.txt="${original[b.txt]}" c.txt="${original[c.txt]}" ||
    fail "Ctrl+Z did not give every file its former time to the nanosecond"
sleep 0.5
if box_visible; then abort "a message appeared after a clean Ctrl+Z"; fi
status_says "3 個のファイルを元に戻しました。" || fail "the status line does not say how many files Ctrl+Z restored"

# Nothing is left to take back: a second Ctrl+Z changes nothing, shows nothing.
undo
sleep 1.5
if box_visible; then abort "a message appeared for a Ctrl+Z with nothing to take back"; fi
status_says "元に戻す変更はありません。" || fail "the status line does not say there is nothing to take back"
kill -0 "$app" 2>/dev/null || abort "the program ended on a second Ctrl+Z"
waits_for 1 a.txt="${original[a.txt]}" b.txt="${original[b.txt]}" c.txt="${original[c.txt]}" ||
    fail "after a second Ctrl+Z the files do not carry their former times"

# --- A file set by another program in between ---------------------------------
# The focus is still on 変更; the file list is one step back.
xdotool windowfocus --sync "$main"
xdotool key shift+Tab
change_all 2023 03 04 05 06 08
waits_for 20 a.txt="$second" b.txt="$second" c.txt="$second" || abort "the second change did not reach every file"
touch -m -d "2010-10-10 10:10:10.555555555" b.txt
other=$(mtime b.txt)
sleep 1
undo
error=
for _ in $(seq 200); do
    error=$(box_id) && [[ -n "$error" ]] && break
    sleep 0.1
done
[[ -n "$error" ]] || abort "no message names the file another program changed"
[[ "$(xdotool getwindowname "$error")" == 日付の変更 ]] || fail "the notice is shown as an error"
waits_for 5 a.txt="${original[a.txt]}" c.txt="${original[c.txt]}" b.txt="$other" ||
    fail "Ctrl+Z after another program's set did not restore the others and keep that one"
if texts=$(/usr/bin/python3 "$SUPPORT/window-texts.py" 日付の変更 10); then
    printf 'the message reads:\n%s\n' "$texts"
    grep -qxF "$files_dir/b.txt" <<<"$texts" || fail "the message does not name $files_dir/b.txt on a line of its own"
    grep -qF "ほかのプログラムが日付を変えた" <<<"$texts" || fail "the message does not say why the file was left"
    for name in a.txt c.txt; do
        if grep -qF "$name" <<<"$texts"; then
            fail "the message names $name, which was restored"
        fi
    done
else
    fail "the message's text could not be read from the accessibility tree"
fi
xdotool windowfocus --sync "$error"
sleep 0.3
shot "$error" undo-changed-since.png
xdotool key Return
for _ in $(seq 50); do
    box_visible || break
    sleep 0.1
done
if box_visible; then abort "the message did not close on Enter"; fi
[[ "$(mtime d.txt)" == "$d_mtime" ]] || fail "d.txt, no part of any change, has a new time"

# Focus is back on 変更; 閉じる is the next stop.
xdotool windowfocus --sync "$main"
xdotool key --delay 80 Tab Return
for _ in $(seq 50); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$app" 2>/dev/null; then abort "the program did not end on 閉じる"; fi
status=0
wait "$app" || status=$?
((status == 0)) || fail "the program ended with status $status"
exit $((failures > 0))
DRIVE
chmod +x "$work/drive.sh"

# Access times before anything here reads the files.
declare -A atimes
for name in "${files[@]}"; do
    atimes[$name]=$(stat -c %.9X "$work/files/$name")
done

status=0
WORK=$work SUPPORT=$support PROGRAM=$program SHOTS=$shots \
    with_x dbus-run-session -- "$work/drive.sh" || status=1

for name in "${files[@]}"; do
    if [[ "$(stat -c %.9X "$work/files/$name")" != "${atimes[$name]}" ]]; then
        echo "FAIL: the access time of $name changed: $(stat -c %.9X "$work/files/$name"), was ${atimes[$name]}"
        status=1
    fi
done
if [[ "$(stat -c %.9X "$work/files/d.txt")" != "$(TZ=Asia/Tokyo date -d "2006-06-06 06:06:06.666666666" +%s.%N)" ]]; then
    echo "FAIL: the access time of d.txt changed"
    status=1
fi
# Last, as reading moves access times.
for name in "${files[@]}" d.txt; do
    if [[ "$(cat "$work/files/$name")" != "contents of $name" ]]; then
        echo "FAIL: $name contents changed"
        status=1
    fi
done
if ((status == 0)); then
    echo "2 passed, 0 failed"
fi
exit "$status"

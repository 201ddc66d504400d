#!/usr/bin/env bash
# End-to-end on a share whose folder reads can be held, as when a share
# stops answering. The real program under Xvfb, driven with xdotool; what it
# shows is checked by what 変更 then changes on the storage.
#
# 1. A mask typed (or F5 pressed) while the folder "slow" is still being read:
#    once the read is let go the list shows "slow", so Ctrl+A and 変更 change
#    exactly the files of "slow" and none of the folder left before.
# 2. The folder "held" never answers, and is asked for again (Enter, F5): no
#    second read of it starts; the tree shows it at once, so Backspace goes
#    up, the folder "other" still lists (and its files change), and Ctrl+Q
#    ends the program within 3 s, the read of "held" still hanging.
# 3. Started in "held": the drive list names the share (read through the
#    accessibility bus where there is one), and Backspace in the tree goes up
#    to the share's folder, whose files 変更 then changes.
# Exits 77 where FUSE cannot mount or a tool is missing.
#   usage: run-browse-hold-e2e.sh PROGRAM
set -euo pipefail

program=$(realpath "$1")
# shellcheck source=SCRIPTDIR/../support/lib.sh
source "$(dirname "$(realpath "$0")")/../support/lib.sh"
skip_without Xvfb xdotool

make_tokyo_work_dir
mkdir "$work/source" "$work/scratch"
old="2001-02-03 04:05:06"
for ((i = 1; i <= 50; i++)); do
    printf -v name 'a%02d.txt' "$i"
    printf 'x\n' >"$work/source/$name"
done
mkdir "$work/source/slow" "$work/source/held" "$work/source/other"
for name in slow/a01.txt slow/s01.txt slow/s02.txt slow/s03.doc held/h01.txt other/o01.txt other/o02.txt; do
    printf 'x\n' >"$work/source/$name"
done
find "$work/source" -type f -exec touch -d "$old" {} +

cat >"$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -euo pipefail
source "$SUPPORT/share-drive.sh"
# shellcheck disable=SC2317  # runs as the EXIT trap
finish() { : >"$rules"; stop_program; }
trap finish EXIT

# On the accessibility bus, where there is one: to wait for what the list
# shows, and to read the drive list.
if [[ -n "$A11Y" ]] &&
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1; then
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
else
    A11Y=
fi

old=$(date -d "$OLD" +%s)
new=$(date -d "2024-05-06 12:34:56" +%s)

# held_count OP PATH: how many calls have been held so far.
held_count() { grep -cx "$1 $2" "$rules.held" 2>/dev/null || true; }
wait_held() {
    local count=$3 seconds=${4:-5}
    for _ in $(seq $((seconds * 50))); do
        (($(held_count "$1" "$2") >= count)) && return 0
        sleep 0.02
    done
    return 1
}

# From the file list: select every file and press Enter (変更), again until
# the list has its files and the date dialog opens; then type the date.
change_listed_files() {
    local dialog=
    for _ in $(seq 40); do
        xdotool windowfocus --sync "$MAIN_WINDOW"
        xdotool key ctrl+a Return
        if dialog=$(timeout 1 xdotool search --sync --onlyvisible --name '^日付の設定$' | head -n1) && [[ -n "$dialog" ]]; then
            break
        fi
        dialog=
    done
    if [[ -z "$dialog" ]]; then
        fail "the list never showed files to change"
        [[ -z "${SHOTS:-}" ]] || xwd -root -silent >"$SHOTS/no-files-$(date +%s%N).xwd"
        return 1
    fi
    xdotool windowfocus --sync "$dialog"
    sleep 0.3
    type_date 2024 05 06 12 34 56
    xdotool key Return
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name '^日付の設定$' >/dev/null 2>&1 || break
        sleep 0.05
    done
}

# changed_files DIR: the files of DIR (in the storage) with the new date.
changed_files() {
    (cd "$storage/$1" && for f in *; do if [[ -f "$f" && "$(stat -c %Y "$f")" == "$new" ]]; then echo "$f"; fi; done) | tr '\n' ' '
}

reset_dates() { find "$storage" -type f -exec touch -d "$OLD" {} +; }

# list_shows NAME: waits (where the accessibility bus lets the list be read)
# until the file list shows NAME; elsewhere, a moment.
list_shows() {
    if [[ -z "$A11Y" ]]; then
        sleep 0.6
        return 0
    fi
    for _ in $(seq 40); do
        /usr/bin/python3 "$SUPPORT/list-rows.py" 1 2>/dev/null | grep -q "^$1 " && return 0
        sleep 0.25
    done
    return 1
}

# open_held NAME: in the folder tree, types NAME and presses Enter, again
# until the read of NAME is held (the tree may still be filling, on a busy
# machine, when the first keys come).
open_held() {
    for _ in $(seq 10); do
        xdotool type --delay 30 "$1"
        xdotool key Return
        wait_held opendir "/$1" 1 2 && return 0
        sleep 0.5
    done
    return 1
}

# --- 1. A mask or F5 while "slow" is being read -----------------------------
for action in mask F5; do
    before=$failures
    reset_dates
    echo "opendir /slow" >"$rules"
    : >"$rules.held"
    start_program
    xdotool windowfocus --sync "$MAIN_WINDOW"
    sleep 0.5
    # Drive list -> folder tree; open "slow" by typing its name.
    xdotool key Tab
    open_held slow || fail "($action) the read of slow was never held"
    if [[ "$action" == mask ]]; then
        xdotool key Tab ctrl+a
        xdotool type --delay 30 '*.txt'
        xdotool key Return Tab
        expected="a01.txt s01.txt s02.txt "
    else
        xdotool key F5 Tab Tab
        expected="a01.txt s01.txt s02.txt s03.doc "
    fi
    sleep 0.3
    : >"$rules"
    # Ctrl+A before the list is whole selects nothing: wait for slow's files.
    list_shows s02.txt || fail "($action) slow never listed"
    change_listed_files || true
    got=$(changed_files slow)
    [[ "$got" == "$expected" ]] || fail "($action) in slow changed: '$got', expected '$expected'"
    [[ -z "$(changed_files .)" ]] || fail "($action) files of the folder left before changed: $(changed_files .)"
    if xdotool search --onlyvisible --name '^ｴﾗｰ$' >/dev/null 2>&1; then
        fail "($action) an error message is showing"
    fi
    stop_program
    ((failures > before)) || echo "$action during a held read: the list ended on slow"
done

# --- 2. A folder that never answers ---------------------------------------
reset_dates
echo "opendir /held" >"$rules"
: >"$rules.held"
start_program
xdotool windowfocus --sync "$MAIN_WINDOW"
sleep 0.5
xdotool key Tab
open_held held || fail "the read of held was never held"
# Asked for again (Enter on it, F5): the read still out answers for them.
xdotool key Return F5
sleep 1
(($(held_count opendir /held) == 1)) || fail "held was read again beside the read still out"
# The tree shows held at once: Backspace goes up to the share's folder.
xdotool key BackSpace
list_shows a01.txt || fail "Backspace did not go up from held"
xdotool type --delay 30 other
xdotool key Return
list_shows o01.txt || fail "other never listed"
xdotool key Tab Tab
change_listed_files || true
got=$(changed_files other)
[[ "$got" == "o01.txt o02.txt " ]] || fail "with held hanging, other's files changed: '$got'"
xdotool windowfocus --sync "$MAIN_WINDOW"
started=$(date +%s%N)
xdotool key ctrl+q
ended=
for _ in $(seq 150); do
    # Ended: gone, or a zombie nobody has waited for yet.
    if [[ "$(ps -o stat= -p "$APP_PID" 2>/dev/null)" != [^Z]* ]]; then
        ended=$((($(date +%s%N) - started) / 1000000))
        break
    fi
    sleep 0.02
done
if [[ -z "$ended" ]]; then
    fail "Ctrl+Q did not end the program within 3 s while held hangs"
else
    status=0
    wait "$APP_PID" || status=$?
    APP_PID=
    ((status == 0)) || fail "the program ended with status $status"
    echo "Ctrl+Q ended the program in ${ended} ms with the read of held hanging"
fi

# --- 3. Started in a folder that never answers -------------------------------
reset_dates
echo "opendir /held" >"$rules"
: >"$rules.held"
(cd "$MOUNT/held" && exec "$PROGRAM") &
APP_PID=$!
MAIN_WINDOW=$(timeout 30 xdotool search --sync --onlyvisible --name '^日付の変更$' | head -n1)
wait_held opendir /held 1 || fail "(started in held) the read of held was never held"
xdotool windowfocus --sync "$MAIN_WINDOW"
sleep 0.5
if [[ -n "$A11Y" ]]; then
    drive=$(/usr/bin/python3 "$SUPPORT/drive-text.py" 10) || true
    [[ "$drive" == *"($MOUNT)" ]] || fail "(started in held) the drive list shows '$drive', not the share"
    echo "started in held, the drive list shows: $drive"
fi
# From the drive list to the tree, which shows held: Backspace goes up.
xdotool key Tab BackSpace
list_shows a01.txt || fail "(started in held) Backspace did not go up"
xdotool key Tab Tab
change_listed_files || true
got=$(changed_files .)
expected=$(cd "$storage" && for f in a*.txt; do echo -n "$f "; done)
[[ "$got" == "$expected" ]] || fail "(started in held) after Backspace the share's folder did not change: '$got'"
stop_program

end_checks 4
DRIVE
chmod +x "$work/drive.sh"

# A private accessibility bus, where there is one, to read the drive list.
session=()
a11y=
if command -v dbus-run-session >/dev/null && /usr/bin/python3 -c 'import pyatspi' 2>/dev/null &&
    [[ -x /usr/libexec/at-spi-bus-launcher ]]; then
    session=(dbus-run-session --)
    a11y=yes
fi
A11Y=$a11y SUPPORT=$support PROGRAM=$program OLD=$old SHOTS=${SHOTS:-} \
    "$support/with-loopfs.sh" --hold "$work/source" "$work/mount" -- \
    "$support/with-xvfb.sh" "${session[@]}" "$work/drive.sh"

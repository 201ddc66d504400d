#!/usr/bin/env bash
# End-to-end on the volumes photos live on, each made from an image and
# mounted with Debian's own driver by tests/support/with-volume.sh: FAT32 (a
# memory card), exFAT, NTFS (a Windows disk), ext4 with 128-byte inodes and
# an sshfs share. The real program runs under Xvfb, driven with keys, started
# afresh in a folder of the volume for each case:
# 1. The date dialog on 3 files whose times carry sub-seconds: every file
#    gets the typed time as finely as the volume keeps times, no message, the
#    status line counts 3; Ctrl+Z gives each its old time back as finely as
#    the volume keeps it. Access times stay, where the volume keeps them
#    (all but FAT32).
# 2. 日時をずらす by +1 hour through the preview, on files with sub-seconds:
#    each moves by the hour as finely as the volume keeps it, all counted;
#    Ctrl+Z back. Access times stay.
# 3. 撮影日時に合わせる on photos taken at .123 of a second (exiftool) and a
#    name to the millisecond: all land, all counted; Ctrl+Z back.
# 4. ext4 with 128-byte inodes only: 2050 is past what it keeps. A message
#    says so, and no file is left at another time, also after Ctrl+Z.
# Whenever a run stops at a file, the files after it keep their times to the
# nanosecond. Messages and the status line are read through a private
# accessibility bus. Skips (77) where the volume cannot be mounted here.
#   usage: run-volume-e2e.sh (fat32|exfat|ntfs|ext4-128|sshfs) PROGRAM
set -euo pipefail

# Run as ctest runs it: makes the photos and the volume, and runs itself
# with --drive inside them.
if [[ "${1:-}" != --drive ]]; then
    if (($# != 2)); then
        echo "usage: $0 (fat32|exfat|ntfs|ext4-128|sshfs) PROGRAM" >&2
        exit 2
    fi
    kind=$1
    program=$(realpath "$2")
    self=$(realpath "$0")
    # shellcheck source=SCRIPTDIR/../support/lib.sh
    source "$(dirname "$(realpath "$0")")/../support/lib.sh"
    skip_without Xvfb xdotool dbus-run-session dbus-send exiftool ffmpeg
    skip_without_a11y_bus

    # fusefat keeps FAT's local times as UTC (with-volume.sh runs it so), so on
    # FAT32 the program, too, runs in UTC; elsewhere in a zone 9 hours off.
    if [[ "$kind" == fat32 ]]; then
        export TZ=UTC
    else
        export TZ=Asia/Tokyo
    fi
    export LANG=C.UTF-8
    make_work_dir
    # The photos, made before anything is mounted: a JPEG without EXIF (its name
    # gives the time), and two taken at .123 of a second, east and west of UTC.
    ffmpeg -v error -y -f lavfi -i color=c=red:s=16x16 -frames:v 1 "$work/plain.jpg"
    cp "$work/plain.jpg" "$work/photo-1.jpg"
    cp "$work/plain.jpg" "$work/photo-2.jpg"
    exiftool -q -overwrite_original '-DateTimeOriginal=2023:07:08 09:10:11' -SubSecTimeOriginal=123 \
        -OffsetTimeOriginal=+09:00 "$work/photo-1.jpg"
    exiftool -q -overwrite_original '-DateTimeOriginal=2023:07:08 09:10:14' -SubSecTimeOriginal=123 \
        -OffsetTimeOriginal=-05:00 "$work/photo-2.jpg"

    MEDIA=$work SUPPORT=$support PROGRAM=$program \
        "$support/with-volume.sh" "$kind" -- "$support/with-xvfb.sh" dbus-run-session -- "$self" --drive
    exit
fi

# --- Inside the X server, with the volume mounted -----------------------------
# From the run above: PROGRAM, SUPPORT and MEDIA (the photos); from
# with-volume.sh: VOLUME_KIND, VOLUME_MOUNT, VOLUME_STORE, VOLUME_STEP_NS and
# VOLUME_KEEPS_ATIME. The shared helpers first: this part's own fail, abort
# and exit trap replace theirs.
# shellcheck source=SCRIPTDIR/../support/lib.sh disable=SC2153  # SUPPORT comes from the run above
source "$SUPPORT/lib.sh"
# type_date, for the date dialog.
# shellcheck source=SCRIPTDIR/../support/slow-share-session.sh
source "$SUPPORT/slow-share-session.sh"
store=$VOLUME_STORE
mnt=$VOLUME_MOUNT
step=$VOLUME_STEP_NS
failures=0
app=
main=
was_clean=0
outcome_status=
outcome_boxes=
declare -A old_m old_a
order=()
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
abort() { echo "FAIL: $*"; stop_app; exit 1; }
# shellcheck disable=SC2317  # runs as the EXIT trap
stop_app() {
    if [[ -n "$app" ]]; then
        kill "$app" 2>/dev/null || true
        wait "$app" 2>/dev/null || true
        app=
    fi
}
trap stop_app EXIT
# Qt joins the accessibility bus only once it is there.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# Times as integer nanoseconds, read where the files really are.
ns() { echo $((${1%.*} * 1000000000 + 10#${1#*.})); }
mtime() { ns "$(stat -c %.9Y "$store/$1")"; }
atime() { ns "$(stat -c %.9X "$store/$1")"; }
at() { ns "$(date -d "$1" +%s.%N)"; }
shown() { date -d "@${1:0:-9}.${1: -9}" '+%Y-%m-%d %H:%M:%S.%N'; }
# within A B: A lies less than the volume's step from B.
within() { local d=$(($1 - $2)); ((d < 0 ? -d < step : d < step)); }

# put FOLDER/NAME MTIME ATIME [SOURCE]: a file on the volume, a copy of
# SOURCE or holding its own name, last written and read at those times;
# what the volume kept of them is remembered as its old times. touch
# sets both times first: the FAT drivers ignore a set that leaves one out
# (so there the access time stays the modification time).
put() {
    local path=$store/$1
    mkdir -p "${path%/*}"
    if [[ -n "${4:-}" ]]; then cp "$4" "$path"; else printf 'contents of %s\n' "$1" >"$path"; fi
    touch -d "$2" "$path"
    touch -a -d "$3" "$path"
    old_m[$1]=$(mtime "$1")
    old_a[$1]=$(atime "$1")
}

# start_in FOLDER COUNT: the program in that folder of the volume, its
# list showing COUNT files; sets order to their names in list order and
# selects them all.
start_in() {
    local folder=$1 count=$2 rows=
    # shellcheck disable=SC2153  # given by the run above
    (cd "$mnt/$folder" && exec "$PROGRAM") &
    app=$!
    main=$(timeout 30 xdotool search --sync --onlyvisible --name '^日付の変更$' | head -n1) ||
        abort "$folder: the main window never appeared"
    for _ in $(seq 20); do
        rows=$(/usr/bin/python3 "$SUPPORT/list-rows.py" 10) || true
        (($(grep -c . <<<"$rows") == count)) && break
        sleep 0.2
    done
    # A row reads "NAME DATE"; the names here have no spaces.
    mapfile -t order < <(awk '{ print $1 }' <<<"$rows")
    ((${#order[@]} == count)) || abort "$folder: the list shows ${#order[@]} files, not $count: $rows"
    xdotool windowfocus --sync "$main"
    # Drive list -> folder tree -> mask -> file list, then every file.
    xdotool key --delay 80 Tab Tab Tab ctrl+a
}

# dialog_ready TITLE FIELD: waits for the dialog and for its first field
# to have the keyboard.
dialog_ready() {
    local dialog
    dialog=$(timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | head -n1) ||
        abort "the dialog $1 never appeared"
    xdotool windowfocus --sync "$dialog"
    /usr/bin/python3 "$SUPPORT/wait-for-control.py" "$1" "$2" focused 10 >/dev/null ||
        abort "the field $2 of $1 never had the keyboard"
}

# menu KEY: the file list's menu, then its entry with that mnemonic.
menu() {
    list_menu "$1" || abort "the file list's menu never opened"
}

# preview_ok: once 日付の確認 has read every file, checks that it will
# change all of them and presses OK.
preview_ok() {
    local texts
    texts=$(/usr/bin/python3 "$SUPPORT/wait-for-control.py" 日付の確認 OK enabled 30) ||
        abort "the preview never became ready to change anything"
    echo "  the preview reads: $(tr '\n' '|' <<<"$texts")"
    grep -qxF "${#order[@]} 個のファイルを変更します。" <<<"$texts" ||
        fail "the preview does not change all ${#order[@]} files"
    xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^日付の確認$' | head -n1)"
    xdotool key Return
}

# box_title: the title of a message box that shows (an error, or a notice
# under the program's own caption, which the progress window shares), or
# nothing.
box_title() {
    local title
    for title in ｴﾗｰ 日付の変更; do
        if xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | grep -qvx "$main" &&
            /usr/bin/python3 "$SUPPORT/window-texts.py" "$title" 0 alert >/dev/null 2>&1; then
            echo "$title"
            return
        fi
    done
}
status_lines() { /usr/bin/python3 "$SUPPORT/window-texts.py" 日付の変更 5 frame 2>/dev/null | grep '。$' || true; }

# outcome EXPECTED: waits (up to a minute) until a line of the status line
# matches the extended regular expression EXPECTED, or a run has ended in a
# message (each is read, printed and closed with Enter). Sets outcome_status
# (the status line's sentences) and outcome_boxes (the messages), and closes
# a dialog a message left open (a date refused).
outcome() {
    local expected=$1 title texts box dialog settled=0 deadline=$((SECONDS + 60))
    outcome_status=
    outcome_boxes=
    while ((SECONDS < deadline)); do
        title=$(box_title)
        if [[ -n "$title" ]]; then
            texts=$(/usr/bin/python3 "$SUPPORT/window-texts.py" "$title" 5 alert) || texts="(unreadable)"
            echo "  a message ($title): $(tr '\n' '|' <<<"$texts")"
            outcome_boxes+="$title: $texts"$'\n'
            box=$(xdotool search --onlyvisible --name "^$title\$" | grep -vx "$main" | head -n1)
            xdotool windowfocus --sync "$box"
            xdotool key Return
            for _ in $(seq 50); do
                xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | grep -qx "$box" || break
                sleep 0.1
            done
            continue
        fi
        outcome_status=$(status_lines)
        grep -qxE "$expected" <<<"$outcome_status" && break
        # After a message the status line has its last word, at once or
        # within a few polls; then the run is over.
        if [[ -n "$outcome_boxes" ]]; then
            grep -qE '(止まりました|中止しました|戻しました|ありません)。' <<<"$outcome_status" && break
            ((++settled > 6)) && break
        fi
        sleep 0.2
    done
    for dialog in 日付の設定 日時をずらす 日付の確認; do
        if xdotool search --onlyvisible --name "^$dialog\$" >/dev/null 2>&1; then
            echo "  $dialog is still open: Esc"
            xdotool windowfocus --sync "$(xdotool search --onlyvisible --name "^$dialog\$" | head -n1)"
            xdotool key Escape
            wait_for_no_window "$dialog"
        fi
    done
    echo "  the status line reads: $(tr '\n' '|' <<<"$outcome_status")"
}

wait_for_no_window() {
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    abort "$1 did not close"
}

# clean WHAT EXPECTED: the run ended saying EXPECTED, with no message;
# returns 1 (after saying what it saw) when not.
clean() {
    local ok=0
    [[ -z "$outcome_boxes" ]] || { fail "$1: a message appeared: $(tr '\n' '|' <<<"$outcome_boxes")"; ok=1; }
    grep -qxF "$2" <<<"$outcome_status" || { fail "$1: the status line does not say $2"; ok=1; }
    return "$ok"
}

# stopped_at: the index in list order of the file the run names in its
# status line as the one it stopped at, or -1 when it names none.
stopped_at() {
    local i line
    line=$(grep -F 'で止まりました。' <<<"$outcome_status" || true)
    if [[ -n "$line" ]]; then
        for i in "${!order[@]}"; do
            [[ "$line" == *"${order[i]}"* ]] && { echo "$i"; return; }
        done
    fi
    echo -1
}

# landed WHAT FOLDER TARGET...: each file of the list (TARGET in list
# order, nanoseconds) carries its target as finely as the volume keeps
# times. When the run stopped at a file, that one carries its target or
# its old time, and every file after it its old time to the nanosecond.
landed() {
    local what=$1 folder=$2 stop i name now
    shift 2
    stop=$(stopped_at)
    for i in "${!order[@]}"; do
        name=$folder/${order[i]}
        now=$(mtime "$name")
        if ((stop < 0 || i < stop)); then
            within "$now" "$1" ||
                fail "$what: ${order[i]} is at $(shown "$now"), not $(shown "$1")"
        elif ((i == stop)); then
            within "$now" "$1" || ((now == ${old_m[$name]})) ||
                fail "$what: ${order[i]}, where the run stopped, is left at $(shown "$now"): neither $(shown "$1") nor its old $(shown "${old_m[$name]}")"
        else
            ((now == ${old_m[$name]})) ||
                fail "$what: ${order[i]}, after the file the run stopped at, moved from $(shown "${old_m[$name]}") to $(shown "$now")"
        fi
        shift
    done
}

# back WHAT FOLDER: every file of the list at its old time, as finely as
# the volume keeps times.
back() {
    local name now
    for name in "${order[@]}"; do
        now=$(mtime "$2/$name")
        within "$now" "${old_m[$2/$name]}" ||
            fail "$1: $name is at $(shown "$now"), not back at $(shown "${old_m[$2/$name]}")"
    done
}

# accessed WHAT FOLDER: where the volume keeps access times, every file's
# is where it was, as finely as the volume keeps times.
accessed() {
    local name now
    ((VOLUME_KEEPS_ATIME)) || return 0
    for name in "${order[@]}"; do
        now=$(atime "$2/$name")
        within "$now" "${old_a[$2/$name]}" ||
            fail "$1: the access time of $name moved from $(shown "${old_a[$2/$name]}") to $(shown "$now")"
    done
}

# changed WHAT FOLDER TARGET...: the run over every listed file ends
# cleanly, counting them all, and each file is where landed() says. Sets
# was_clean.
changed() {
    local count=${#order[@]}
    outcome "$count 個のファイルの日付を変更しました。"
    was_clean=1
    clean "$1" "$count 個のファイルの日付を変更しました。" || was_clean=0
    landed "$@"
}

# undone WHAT FOLDER: Ctrl+Z puts every file back at its old time. After a
# clean run it says so for all, with no message; after a run that stopped,
# what it says is only shown (the stop was reported already).
undone() {
    local count=${#order[@]}
    undo
    if ((was_clean)); then
        outcome "$count 個のファイルを元に戻しました。"
        clean "$1" "$count 個のファイルを元に戻しました。" || true
    else
        outcome "元に戻す変更はありません。|[0-9,]+ 個のファイルを元に戻しました。.*"
    fi
    back "$@"
}

undo() {
    xdotool windowfocus --sync "$main"
    xdotool key ctrl+z
}

# change_in FOLDER COUNT YEAR MONTH DAY HOUR MINUTE SECOND: the program
# started in FOLDER with its COUNT files, Enter on the list, the date typed
# in the dialog, OK.
change_in() {
    start_in "$1" "$2"
    xdotool key Return
    dialog_ready 日付の設定 年
    type_date "${@:3}"
    xdotool key Return
}

echo "--- $VOLUME_KIND: the date dialog on 3 files, then Ctrl+Z"
put dialog/a.txt "2001-02-03 04:05:06.123456789" "2002-01-01 00:00:00.111111111"
put dialog/b.txt "2003-04-05 06:07:09.987654321" "2002-02-02 02:02:02.222222222"
put dialog/c.txt "1999-12-31 23:59:59.000000001" "2002-03-03 03:03:03.333333333"
change_in dialog 3 2024 05 06 12 34 56
target=$(at "2024-05-06 12:34:56")
changed "the change" dialog "$target" "$target" "$target"
accessed "the change" dialog
undone "Ctrl+Z" dialog
accessed "Ctrl+Z" dialog
stop_app

echo "--- $VOLUME_KIND: 日時をずらす +1 hour on 3 files, then Ctrl+Z"
put shift/a.txt "2010-06-07 08:09:10.123456789" "2011-01-01 00:00:00.111111111"
put shift/b.txt "2010-06-07 08:09:11.500000000" "2011-02-02 02:02:02.222222222"
put shift/c.txt "2010-06-07 08:09:12.999999999" "2011-03-03 03:03:03.333333333"
start_in shift 3
menu s
dialog_ready 日時をずらす 時間
# The hours field, where the dialog opens: 1, OK.
xdotool type --delay 40 1
xdotool key Return
preview_ok
targets=()
for name in "${order[@]}"; do
    targets+=("$((${old_m[shift/$name]} + 3600 * 1000000000))")
done
changed "the shift" shift "${targets[@]}"
accessed "the shift" shift
undone "Ctrl+Z after the shift" shift
accessed "Ctrl+Z after the shift" shift
stop_app

echo "--- $VOLUME_KIND: 撮影日時に合わせる on 2 photos and a name to the millisecond, then Ctrl+Z"
put capture/PHOTO-1.jpg "2012-01-02 03:04:05.123456789" "2013-01-01 00:00:00" "$MEDIA/photo-1.jpg"
put capture/PHOTO-2.jpg "2012-01-02 03:04:06.987654321" "2013-01-01 00:00:00" "$MEDIA/photo-2.jpg"
put capture/PXL_20240203_123456789.jpg "2012-01-02 03:04:07.5" "2013-01-01 00:00:00" "$MEDIA/plain.jpg"
declare -A taken=(
    [PHOTO-1.jpg]=$(at "2023-07-08T09:10:11.123+09:00")
    [PHOTO-2.jpg]=$(at "2023-07-08T09:10:14.123-05:00")
    [PXL_20240203_123456789.jpg]=$(at "2024-02-03T12:34:56.789Z")
)
start_in capture 3
menu e
preview_ok
targets=()
for name in "${order[@]}"; do
    targets+=("${taken[$name]}")
done
changed "the capture times" capture "${targets[@]}"
undone "Ctrl+Z after the capture times" capture
stop_app

if [[ "$VOLUME_KIND" == ext4-128 ]]; then
    echo "--- $VOLUME_KIND: 2050, past what the volume keeps, on 2 files, then Ctrl+Z"
    put past/a.txt "2001-02-03 04:05:06" "2002-01-01 00:00:00"
    put past/b.txt "2003-04-05 06:07:08" "2002-02-02 02:02:02"
    change_in past 2 2050 01 01 00 00 00
    # Were it taken, the run would say so.
    outcome "2 個のファイルの日付を変更しました。"
    [[ -n "$outcome_boxes" ]] || fail "2050: no message says the date cannot be kept"
    for name in "${order[@]}"; do
        ((${old_m[past/$name]} == $(mtime "past/$name"))) ||
            fail "2050: $name moved from $(shown "${old_m[past/$name]}") to $(shown "$(mtime "past/$name")")"
    done
    accessed "2050" past
    undo
    outcome "元に戻す変更はありません。|[0-9,]+ 個のファイルを元に戻しました。.*"
    for name in "${order[@]}"; do
        ((${old_m[past/$name]} == $(mtime "past/$name"))) ||
            fail "Ctrl+Z after 2050: $name moved from $(shown "${old_m[past/$name]}") to $(shown "$(mtime "past/$name")")"
    done
    stop_app
fi

if ((failures == 0)); then
    echo "$VOLUME_KIND: every case passed"
fi
exit $((failures > 0))

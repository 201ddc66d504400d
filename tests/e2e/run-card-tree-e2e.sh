#!/usr/bin/env bash
# End-to-end: the folder tree's menu on a whole tree, in the real program
# under Xvfb, driven with keys only; texts read over a private
# accessibility bus, times checked with stat to the nanosecond (modification
# and access time of every file, also where nothing may change).
#
# 1. A camera card: DCIM/100CANON and DCIM/101CANON with photos dated by
#    exiftool (some with sub-seconds and a zone), an MP4 and a MOV made by
#    ffmpeg with a creation time, a photo without any date, a thumbnail the
#    mask leaves out, a hidden file and a hidden folder (.thumbnails), a FIFO
#    named x.jpg, a link to a folder above (a loop), a link to a folder and
#    one to a photo outside the card, a folder nobody may read (mode 000)
#    and, where it can be mounted, a tmpfs inside the tree. With the mask
#    *.jpg;*.mp4;*.mov, the card's folder, Shift+F10, E: 日付の確認 counts
#    what changes and what is left out; OK gives each admitted file exactly
#    the time it was taken and leaves every other file as it was; the status
#    line counts files and folders; Ctrl+Z gives every file back.
# 2. A phone backup of 40 dated folders of 3 files each, named by their
#    date: the tree's menu by the Menu key, N, OK. The second file of the
#    37th folder cannot take a time (another user's file, the program run
#    as nobody): the run stops there with its message, every file before it
#    carries the date in its name, it and every file after it keep their
#    times; Ctrl+Z gives all back.
# As root the program runs as nobody (root reads any folder and sets any
# file's time), in a mount namespace of its own for the tmpfs. Without root
# the tmpfs and case 2 are left out, each saying so.
#   usage: run-card-tree-e2e.sh PROGRAM [SCREENSHOT_DIR]
set -euo pipefail

self=$(realpath "$0")

# --- Inside the X server, as the user the program runs as ---------------------
# From the run below: WORK, PROGRAM, SUPPORT, SHOTS_TO (a folder this user
# may write screenshots to) and FAULT (1 when case 2 can make its failure).
if [[ "${1:-}" == --drive ]]; then
    # shellcheck source=SCRIPTDIR/../support/lib.sh disable=SC2153  # SUPPORT comes from the run below
    source "$SUPPORT/lib.sh"
    # status_says, start_program and stop_program.
    # shellcheck source=SCRIPTDIR/../support/slow-share-session.sh
    source "$SUPPORT/slow-share-session.sh"
    failures=0
    fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
    abort() { echo "FAIL: $*"; exit 1; }
    on_exit stop_program
    # Qt joins the accessibility bus only once it is there.
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    cd "$WORK"

    # Every file this user can see in the trees, links left out (their own
    # access times move whenever anyone follows them): "PATH MTIME ATIME".
    times_now() {
        { find -P card outside backup ! -type d ! -type l -exec stat -c '%n %.9Y %.9X' {} + 2>/dev/null || true; } |
            LC_ALL=C sort
    }
    # expect PATH=MTIME...: the first snapshot, those files at those times.
    expect() {
        awk 'NR == FNR { split($0, pair, "="); to[pair[1]] = pair[2]; next } ($1 in to) { $2 = to[$1] } 1' \
            <(printf '%s\n' "$@") <(printf '%s\n' "$before")
    }
    # wait_times WHAT EXPECTED: until the files are exactly as EXPECTED;
    # otherwise says how each one differs.
    wait_times() {
        local now
        for _ in $(seq 150); do
            now=$(times_now)
            [[ "$now" == "$2" ]] && return 0
            sleep 0.2
        done
        fail "$1: files differ (- expected, + on disk):"
        diff -U0 <(echo "$2") <(echo "$now") | grep '^[-+][^-+]' | sed 's/^/    /'
        return 1
    }
    at() { date -d "$1" +%s.%N; }

    # start_in FOLDER: the program in that folder, the drive list with the keyboard.
    start_in() {
        MOUNT=$1 start_program || abort "the main window never appeared"
        xdotool windowfocus --sync "$MAIN_WINDOW"
    }

    # preview_ready SUMMARY SHOT: once 日付の確認 has read every file, checks
    # its summary, takes a screenshot named SHOT (when asked for) and
    # presses OK.
    preview_ready() {
        local texts preview
        texts=$(/usr/bin/python3 "$SUPPORT/wait-for-control.py" 日付の確認 OK enabled 60) ||
            abort "the preview never became ready to change anything"
        echo "  the preview reads: $(tr '\n' '|' <<<"$texts")"
        grep -qxF "$1" <<<"$texts" || fail "the preview's summary is not: $1"
        preview=$(wait_for_window 日付の確認)
        xdotool windowfocus --sync "$preview"
        if [[ -n "$SHOTS_TO" ]] && command -v import >/dev/null; then
            import -window "$preview" "$SHOTS_TO/$2" && echo "  screenshot: $2"
        fi
        xdotool key Return
        wait_for_no_window 日付の確認
    }

    undo() {
        xdotool windowfocus --sync "$MAIN_WINDOW"
        xdotool key ctrl+z
    }

    before=$(times_now)
    grep -q '^card/DCIM/100CANON/IMG_0001.JPG ' <<<"$before" || abort "the card cannot be seen: $before"
    volume=0
    if mountpoint -q card/DCIM/101CANON/vol; then
        volume=1
        grep -q '^card/DCIM/101CANON/vol/IMG_0300.JPG ' <<<"$before" || abort "the tmpfs's photo cannot be seen"
    fi

    echo "--- 1. The card to its capture times, from the tree's menu (Shift+F10, E), then Ctrl+Z"
    start_in card
    # Drive list -> folder tree -> mask: only photos and films.
    xdotool key --delay 80 Tab Tab ctrl+a
    xdotool type --delay 20 '*.jpg;*.mp4;*.mov'
    # Applied, then back to the tree, on the card's own folder.
    xdotool key --delay 80 Return shift+Tab
    list_menu e || abort "the folder tree's menu never opened"
    # Left out: the folder nobody may read, and the tmpfs.
    preview_ready "2 個のフォルダ：5 個のファイルを変更し、1 個はそのままです。含めないフォルダが $((1 + volume)) 個あります。" \
        card-preview.png
    taken=(
        "card/DCIM/100CANON/IMG_0001.JPG=$(at "2023-07-08T09:10:11+09:00")"
        "card/DCIM/100CANON/IMG_0002.JPG=$(at "2023-07-08T09:10:12.45-05:00")"
        "card/DCIM/100CANON/MVI_0004.MP4=$(at "2023-07-08T00:11:22Z")"
        "card/DCIM/101CANON/IMG_0101.JPG=$(at "2024-01-02T03:04:05.678+01:00")"
        "card/DCIM/101CANON/MVI_0102.MOV=$(at "2024-01-02T02:05:06Z")"
    )
    wait_times "the card's capture times" "$(expect "${taken[@]}")" || true
    status_says "2 個のフォルダで、5 個のファイルの日付を変更しました。" || fail "the status line does not count the card's change"
    [[ -z "$(xdotool search --onlyvisible --name '^ｴﾗｰ$' 2>/dev/null)" ]] || fail "an error box showed after the card's change"
    undo
    wait_times "Ctrl+Z after the card" "$before" || true
    status_says "2 個のフォルダで、5 個のファイルを元に戻しました。" || fail "the status line does not count the card's Ctrl+Z"
    stop_program

    if ((FAULT)); then
        echo "--- 2. 40 folders to the dates in their names (Menu, N); a file in the 37th fails; then Ctrl+Z"
        named=()
        stop=
        count=0
        for ((day = 0; day < 40; day++)); do
            folder=$(date -d "2024-01-01 +$day days" +%Y-%m-%d)
            for hour in 08 12 18; do
                name=backup/$folder/IMG_${folder//-/}_${hour}0000.jpg
                if [[ -z "$stop" ]] && ((day == 36)) && [[ "$hour" == 12 ]]; then
                    stop=$name
                fi
                [[ -n "$stop" ]] || named+=("$name=$(at "$folder $hour:00:00")")
                count=$((count + 1))
            done
        done
        start_in backup
        xdotool key Tab
        list_menu n Menu || abort "the folder tree's menu never opened by the Menu key"
        preview_ready "40 個のフォルダ：$count 個のファイルを変更します。" backup-preview.png
        box=$(wait_for_window ｴﾗｰ 60)
        texts=$(/usr/bin/python3 "$SUPPORT/window-texts.py" ｴﾗｰ 5 alert) || texts="(unreadable)"
        echo "  the message reads: $(tr '\n' '|' <<<"$texts")"
        grep -qF "日付がｾｯﾄできません。" <<<"$texts" || fail "the message does not say the date cannot be set"
        xdotool windowfocus --sync "$box"
        xdotool key Return
        wait_for_no_window ｴﾗｰ
        wait_times "the run stopped in the 37th folder" "$(expect "${named[@]}")" || true
        status_says "$count 個中 ${#named[@]} 個のファイルを変更し、「${stop#backup/}」で止まりました。" ||
            fail "the status line does not say the run stopped at ${stop#backup/}"
        undo
        wait_times "Ctrl+Z after the stopped run" "$before" || true
        status_says "37 個のフォルダで、${#named[@]} 個のファイルを元に戻しました。" ||
            fail "the status line does not count the stopped run's Ctrl+Z"
        stop_program
    else
        echo "SKIP: 2. needs root (a file of another user's, the program run as nobody)"
    fi
    ((volume)) || echo "SKIP: no tmpfs could be mounted inside the card"
    exit $((failures > 0))
fi

# --- As root, in a mount namespace of its own ---------------------------------
# A tmpfs on the card's vol folder with a photo of its own, then the command.
#   --namespace COMMAND [ARGS...]
if [[ "${1:-}" == --namespace ]]; then
    vol=$WORK/card/DCIM/101CANON/vol
    if mount -t tmpfs -o size=1m,mode=0755 card-tmpfs "$vol" 2>/dev/null; then
        cp "$WORK/media/dated.jpg" "$vol/IMG_0300.JPG"
        touch -m -d "2005-05-05 05:05:05.555555555" "$vol/IMG_0300.JPG"
        touch -a -d "2006-06-06 06:06:06.666666666" "$vol/IMG_0300.JPG"
        chown -R nobody:nogroup "$vol"
    fi
    exec "${@:2}"
fi

# --- As ctest runs it ---------------------------------------------------------
program=$(realpath "$1")
shots=${2:+$(realpath "$2")}
# shellcheck source=SCRIPTDIR/../support/lib.sh
source "$(dirname "$self")/../support/lib.sh"
skip_without_x_and_a11y
skip_without exiftool ffmpeg
make_tokyo_work_dir
mkdir "$work/media" "$work/home" "$work/run" "$work/shots"
chmod 700 "$work/run"

# The media, by ffmpeg and exiftool: a JPEG without any date, photos taken
# at a local time, at .45 s at -05:00, at .678 s at +01:00, and films
# recorded at a UTC time.
m=$work/media
ffmpeg -v error -y -f lavfi -i color=c=red:s=16x16 -frames:v 1 "$m/plain.jpg"
photo() {
    cp "$m/plain.jpg" "$m/$1"
    exiftool -q -overwrite_original "-DateTimeOriginal=$2" "${@:3}" "$m/$1"
}
photo dated.jpg "2023:07:08 09:10:11"
photo zoned.jpg "2023:07:08 09:10:12" -SubSecTimeOriginal=45 -OffsetTimeOriginal=-05:00
photo later.jpg "2024:01:02 03:04:05" -SubSecTimeOriginal=678 -OffsetTimeOriginal=+01:00
film() { ffmpeg -v error -y -f lavfi -i color=c=black:s=16x16:d=0.2 -c:v mpeg4 -metadata "creation_time=$1" "$2"; }

c=$work/card/DCIM
mkdir -p "$c/100CANON" "$c/101CANON/locked" "$c/101CANON/vol" "$c/.thumbnails" "$work/outside"
cp "$m/dated.jpg" "$c/100CANON/IMG_0001.JPG"
cp "$m/zoned.jpg" "$c/100CANON/IMG_0002.JPG"
cp "$m/plain.jpg" "$c/100CANON/IMG_0003.JPG"
film 2023-07-08T00:11:22Z "$c/100CANON/MVI_0004.MP4"
cp "$m/later.jpg" "$c/100CANON/MVI_0004.THM"
cp "$m/dated.jpg" "$c/100CANON/.IMG_0009.JPG"
mkfifo "$c/100CANON/x.jpg"
ln -s ../../../outside "$c/100CANON/outside"
ln -s ../../../outside/IMG_0500.JPG "$c/100CANON/IMG_0005.JPG"
cp "$m/later.jpg" "$c/101CANON/IMG_0101.JPG"
film 2024-01-02T02:05:06Z "$c/101CANON/MVI_0102.MOV"
ln -s ../.. "$c/101CANON/loop"
cp "$m/dated.jpg" "$c/101CANON/locked/IMG_0200.JPG"
cp "$m/dated.jpg" "$c/.thumbnails/IMG_0001.JPG"
cp "$m/zoned.jpg" "$work/outside/IMG_0500.JPG"
# The backup: 40 folders named by their dates, 3 files each named by theirs.
for ((day = 0; day < 40; day++)); do
    folder=$(date -d "2024-01-01 +$day days" +%Y-%m-%d)
    mkdir -p "$work/backup/$folder"
    for hour in 08 12 18; do
        echo "photo of $folder $hour" >"$work/backup/$folder/IMG_${folder//-/}_${hour}0000.jpg"
    done
done
stop_file=$work/backup/2024-02-06/IMG_20240206_120000.jpg
[[ -e "$stop_file" ]] || fail "the 37th folder is not 2024-02-06"

# What the files hold, read before their times are set.
sums=$(cd "$work" && find card outside backup -type f -exec md5sum {} + | LC_ALL=C sort)
# Each file its own times with nanoseconds, so that one given another's shows.
modified=$(date -d "2001-02-03 04:05:06" +%s)
accessed=$(date -d "2002-03-04 05:06:07" +%s)
while IFS= read -r -d '' file; do
    modified=$((modified + 61))
    accessed=$((accessed + 59))
    touch -m -d "@$modified.123456789" "$file"
    touch -a -d "@$accessed.987654321" "$file"
done < <(find "$work/card" "$work/outside" "$work/backup" ! -type d ! -type l -print0)
if [[ "$(stat -c %.9Y "$c/100CANON/IMG_0001.JPG")" != *.123456789 ]]; then
    echo "SKIP: $work keeps no nanoseconds in file times"
    exit 77
fi
# Also inside the folder nobody may read: checked here at the end.
all_times() { (cd "$work" && find -P card outside backup ! -type d ! -type l -exec stat -c '%n %.9Y %.9X' {} + | LC_ALL=C sort); }
before=$(all_times)

fault=0
if ((EUID == 0)); then
    # The program as nobody, on nobody's files but one: root's, writable by
    # anyone, whose time only its owner may set.
    chmod 755 "$work"
    chown -R -h nobody:nogroup "$work/card" "$work/outside" "$work/backup" "$work/home" "$work/run" "$work/shots"
    chown root:root "$stop_file"
    chmod 666 "$stop_file"
    fault=1
fi
chmod 000 "$c/101CANON/locked"
# shellcheck disable=SC2016  # expanded when the script ends
on_exit 'chmod 755 "$work/card/DCIM/101CANON/locked" 2>/dev/null'

status=0
export WORK=$work PROGRAM=$program SUPPORT=$support SHOTS_TO=${shots:+$work/shots} FAULT=$fault
drive=("$support/with-xvfb.sh" dbus-run-session -- "$self" --drive)
if ((EUID == 0)); then
    drive=("$support/with-xvfb.sh" setpriv --reuid=nobody --regid=nogroup --clear-groups
        env HOME="$work/home" XDG_RUNTIME_DIR="$work/run" "${drive[@]:1}")
    if unshare -m --propagation private true 2>/dev/null; then
        drive=(unshare -m --propagation private "$self" --namespace "${drive[@]}")
    fi
fi
"${drive[@]}" || status=$?
if [[ -n "$shots" ]]; then
    cp "$work"/shots/*.png "$shots"/ 2>/dev/null || true
fi

chmod 755 "$c/101CANON/locked"
if [[ "$(all_times)" != "$before" ]]; then
    echo "FAIL: at the end files are not as they were (- before, + now):"
    diff -U0 <(echo "$before") <(all_times) | grep '^[-+][^-+]' | sed 's/^/    /'
    status=1
fi
# Last, as reading moves access times.
if [[ "$(cd "$work" && find card outside backup -type f -exec md5sum {} + | LC_ALL=C sort)" != "$sums" ]]; then
    echo "FAIL: a file's contents changed"
    status=1
fi
((status != 0)) || echo "every case passed"
exit "$status"

#!/usr/bin/env bash
# Photos that another program cuts short and writes back, over and over,
# while the preview reads their capture times: thirty TIFFs (read through a
# map of the file), a background process truncating and restoring each in
# turn. The program must keep running through repeated previews (a plain
# map would end it with SIGBUS, status 135) and close normally.
#   usage: run-cut-short-e2e.sh PROGRAM
set -euo pipefail

program=$(realpath "$1")
# shellcheck source=SCRIPTDIR/../support/lib.sh
source "$(dirname "$(realpath "$0")")/../support/lib.sh"
skip_without Xvfb xdotool ffmpeg python3
make_work_dir
mkdir "$work/files" "$work/originals"
# The directory at the end of the file, as ffmpeg writes it: a cut leaves it
# past the file's end, where a map faults. (exiftool would move it to the
# start.)
ffmpeg -v error -y -f lavfi -i testsrc=s=512x512 -frames:v 1 "$work/photo.tif"
for i in $(seq -w 1 30); do
    cp "$work/photo.tif" "$work/originals/IMG_$i.tif"
    cp "$work/photo.tif" "$work/files/IMG_$i.tif"
done

cat >"$work/cutter.py" <<'CUT'
import os, sys
files, originals = sys.argv[1], sys.argv[2]
names = sorted(os.listdir(originals))
data = {name: open(os.path.join(originals, name), 'rb').read() for name in names}
while True:
    for name in names:
        path = os.path.join(files, name)
        os.truncate(path, 100)
        with open(path, 'r+b') as out:
            out.write(data[name])
CUT

cat >"$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -euo pipefail
source "$SUPPORT/lib.sh"
cd "$WORK/files"
start_app
python3 "$WORK/cutter.py" "$WORK/files" "$WORK/originals" &
cutter=$!
on_exit 'kill "$cutter" 2>/dev/null'

# menu KEY: the file list's menu, then its entry with that mnemonic.
menu() {
    list_menu "$1" || {
        echo "FAIL: the file list's menu never opened"
        exit 1
    }
}

main=$(wait_for_window 日付の変更)
xdotool windowfocus --sync "$main"
sleep 0.5
# Drive list -> directory list -> mask -> file list; select all.
xdotool key --delay 80 Tab Tab Tab ctrl+a
for round in 1 2 3 4 5 6; do
    # 撮影日時に合わせる from the list's menu: 日付の確認 reads every file.
    # A key can beat the menu to the screen on a busy machine (a tool tip
    # shows first): the menu is closed and asked for again.
    preview=
    for _ in 1 2 3; do
        xdotool windowfocus --sync "$main"
        menu e
        if preview=$(wait_for_window 日付の確認 10); then
            break
        fi
        preview=
        xdotool key Escape
    done
    [[ -n "$preview" ]] || { echo "FAIL: preview $round never opened"; exit 1; }
    sleep 1.5
    kill -0 "$app" 2>/dev/null || break
    xdotool windowfocus --sync "$preview"
    xdotool key Escape
    wait_for_no_window 日付の確認
    echo "preview $round: read and closed"
done
if ! kill -0 "$app" 2>/dev/null; then
    status=0
    wait "$app" || status=$?
    fail "the program ended while the files were cut short (status $status)"
fi
kill "$cutter"
xdotool windowfocus --sync "$main"
xdotool key ctrl+q
wait_for_exit "$app" "the program"
echo "PASS: six previews of thirty files cut short meanwhile, and the program closed normally"
DRIVE
chmod +x "$work/drive.sh"
WORK=$work PROGRAM=$program TZ=Asia/Tokyo LANG=C.UTF-8 SUPPORT=$support with_x "$work/drive.sh"

#!/usr/bin/env bash
# End-to-end, keyboard only, with the habits every file tool shares: select
# every file in the list, Enter opens the date dialog, type the date, Enter
# confirms, Ctrl+Q ends the program. Before that, the window is resized to
# 300 pixels wide with no window manager to hold its minimum: it must come
# back to its designed width by itself.
#   usage: run-e2e-keys.sh PROGRAM
set -euo pipefail

program=$(realpath "$1")
# shellcheck source=SCRIPTDIR/../support/lib.sh
source "$(dirname "$(realpath "$0")")/../support/lib.sh"
skip_without Xvfb xdotool
make_work_dir
mkdir "$work/files" "$work/files/sub"
for name in a.txt b.txt; do
    printf 'contents of %s\n' "$name" >"$work/files/$name"
    touch -d "2001-02-03 04:05:06" "$work/files/$name"
done

cat >"$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -euo pipefail
source "$SUPPORT/lib.sh"
cd "$WORK/files"
start_app

width() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p'; }

main=$(wait_for_window 日付の変更)
xdotool windowfocus --sync "$main"
sleep 0.5

# Narrower than designed, and nothing but the program to set it right.
xdotool windowsize "$main" 300 400
for _ in $(seq 50); do
    [[ "$(width "$main")" == 472 ]] && break
    sleep 0.1
done
[[ "$(width "$main")" == 472 ]] || fail "the window stayed $(width "$main") pixels wide"

# Drive list -> folder tree -> mask -> file list; select all; Enter runs 変更.
xdotool windowfocus --sync "$main"
xdotool key --delay 80 Tab Tab Tab ctrl+a Return
dialog=$(wait_for_window 日付の設定)
xdotool windowfocus --sync "$dialog"
sleep 0.3
xdotool type --delay 40 '2024'
for field in 05 06 12 34 57; do
    xdotool key Tab
    xdotool type --delay 40 "$field"
done
xdotool key Return
wait_for_no_window 日付の設定 5

xdotool windowfocus --sync "$main"
xdotool key ctrl+q
wait_for_exit "$app" "the program (Ctrl+Q)"
DRIVE
chmod +x "$work/drive.sh"

WORK=$work PROGRAM=$program TZ=Asia/Tokyo LANG=C.UTF-8 SUPPORT=$support with_x "$work/drive.sh"

expected=$(TZ=Asia/Tokyo date -d "2024-05-06 12:34:56" +%s)
status=0
for name in a.txt b.txt; do
    actual=$(stat -c %Y "$work/files/$name")
    if [[ "$actual" != "$expected" ]]; then
        echo "FAIL: $name has mtime $actual, expected $expected"
        status=1
    fi
done
if ((status == 0)); then
    echo "1 passed, 0 failed"
fi
exit "$status"

#!/usr/bin/env bash
# End-to-end: the real program in a real X server, driven with the keyboard
# as a person would. Selects every file, presses 変更, types a date in the
# dialog, confirms with Enter and checks the files' modification times.
#   usage: run-e2e.sh PROGRAM [SCREENSHOT_DIR]
set -euo pipefail

program=$(realpath "$1")
shots=${2:+$(realpath "$2")}
# shellcheck source=SCRIPTDIR/../support/lib.sh
source "$(dirname "$(realpath "$0")")/../support/lib.sh"
skip_without Xvfb xdotool xprop
make_work_dir
mkdir "$work/files"
for name in a.txt b.txt c.txt; do
    printf 'contents of %s\n' "$name" >"$work/files/$name"
    touch -d "2001-02-03 04:05:06" "$work/files/$name"
done
touch -a -d "2002-01-01 00:00:00" "$work/files/b.txt"

cat >"$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -euo pipefail
source "$SUPPORT/lib.sh"
cd "$WORK/files"
start_app

# The title every desktop shows (_NET_WM_NAME), exactly: nothing appended.
title_is() {
    local got
    got=$(xprop -id "$1" -notype _NET_WM_NAME)
    [[ "$got" == "_NET_WM_NAME = \"$2\"" ]] || fail "window title is $got, expected $2"
}
shot() { if [[ -n "$SHOTS" ]] && command -v import >/dev/null; then import -window "$1" "$SHOTS/$2"; fi; }

main=$(wait_for_window 日付の変更)
title_is "$main" 日付の変更
xdotool windowfocus --sync "$main"
sleep 0.5
shot "$main" main-window.png
# Drive list -> directory list -> mask -> file list; select all; Tab to 変更.
xdotool key --delay 80 Tab Tab Tab ctrl+a Tab Return
dialog=$(wait_for_window 日付の設定)
title_is "$dialog" 日付の設定
xdotool windowfocus --sync "$dialog"
sleep 0.3
shot "$dialog" date-dialog.png
# The year field has the focus with its text selected: typing replaces it.
# Month 13 first: the error box comes, and the dialog stays.
xdotool type --delay 40 '2024'
xdotool key Tab; xdotool type --delay 40 '13'
xdotool key Tab; xdotool type --delay 40 '06'
xdotool key Tab; xdotool type --delay 40 '12'
xdotool key Tab; xdotool type --delay 40 '34'
xdotool key Tab; xdotool type --delay 40 '57'
xdotool key Return
error=$(wait_for_window ｴﾗｰ)
title_is "$error" ｴﾗｰ
xdotool windowfocus --sync "$error"
xdotool key Return
wait_for_no_window ｴﾗｰ 5
xdotool windowfocus --sync "$dialog"
# Back in the seconds field; four fields back is the month.
xdotool key --delay 80 shift+Tab shift+Tab shift+Tab shift+Tab
xdotool type --delay 40 '05'
xdotool key Return
wait_for_no_window 日付の設定 5

# Focus is back on 変更; 閉じる is the next stop.
xdotool windowfocus --sync "$main"
xdotool key --delay 80 Tab Return
wait_for_exit "$app" "the program (閉じる)"
DRIVE
chmod +x "$work/drive.sh"

WORK=$work PROGRAM=$program SHOTS=$shots TZ=Asia/Tokyo LANG=C.UTF-8 SUPPORT=$support with_x "$work/drive.sh"

# 12:34:57 is stored as the even second below it, in Tokyo time.
expected=$(TZ=Asia/Tokyo date -d "2024-05-06 12:34:56" +%s)
status=0
# Checked before anything here reads the files.
if [[ "$(stat -c %X "$work/files/b.txt")" != "$(date -d "2002-01-01 00:00:00" +%s)" ]]; then
    echo "FAIL: the access time of b.txt changed"
    status=1
fi
for name in a.txt b.txt c.txt; do
    actual=$(stat -c %Y "$work/files/$name")
    if [[ "$actual" != "$expected" ]]; then
        echo "FAIL: $name has mtime $actual, expected $expected"
        status=1
    fi
    if [[ "$(cat "$work/files/$name")" != "contents of $name" ]]; then
        echo "FAIL: $name contents changed"
        status=1
    fi
done
if ((status == 0)); then
    echo "1 passed, 0 failed"
fi
exit "$status"

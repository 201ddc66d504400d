#!/usr/bin/env bash
# End-to-end: the real program in a real X server, driven with the keyboard
# as a person would. Selects every file, presses 変更, types a date in the
# dialog, confirms with Enter and checks the files' modification times.
#   usage: run-e2e.sh PROGRAM [SCREENSHOT_DIR]
set -euo pipefail

program=$(realpath "$1")
shots=${2:+$(realpath "$2")}
support=$(dirname "$(realpath "$0")")/../support
for tool in Xvfb xdotool xprop; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/files"
for name in a.txt b.txt c.txt; do
    printf 'contents of %s\n' "$name" >"$work/files/$name"
    touch -d "2001-02-03 04:05:06" "$work/files/$name"
done
touch -a -d "2002-01-01 00:00:00" "$work/files/b.txt"

cat >"$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -euo pipefail
cd "$WORK/files"
"$PROGRAM" &
app=$!
fail() { echo "FAIL: $*"; kill "$app" 2>/dev/null || true; exit 1; }
# The title every desktop shows (_NET_WM_NAME), exactly: nothing appended.
title_is() {
    local got
    got=$(xprop -id "$1" -notype _NET_WM_NAME)
    [[ "$got" == "_NET_WM_NAME = \"$2\"" ]] || fail "window title is $got, expected $2"
}
shot() { if [[ -n "$SHOTS" ]] && command -v import >/dev/null; then import -window "$1" "$SHOTS/$2"; fi; }

main=$(timeout 20 xdotool search --sync --onlyvisible --name '^日付の変更$' | head -n1) || fail "main window never appeared"
title_is "$main" 日付の変更
xdotool windowfocus --sync "$main"
sleep 0.5
shot "$main" main-window.png
# Drive list -> directory list -> mask -> file list; select all; Tab to 変更.
xdotool key --delay 80 Tab Tab Tab ctrl+a Tab Return
dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^日付の設定$' | head -n1) || fail "dialog never appeared"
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
error=$(timeout 20 xdotool search --sync --onlyvisible --name '^ｴﾗｰ$' | head -n1) || fail "no error box for month 13"
title_is "$error" ｴﾗｰ
xdotool windowfocus --sync "$error"
xdotool key Return
for _ in $(seq 50); do
    xdotool search --onlyvisible --name '^ｴﾗｰ$' >/dev/null 2>&1 || break
    sleep 0.1
done
xdotool windowfocus --sync "$dialog"
# Back in the seconds field; four fields back is the month.
xdotool key --delay 80 shift+Tab shift+Tab shift+Tab shift+Tab
xdotool type --delay 40 '05'
xdotool key Return
for _ in $(seq 50); do
    xdotool search --onlyvisible --name '^日付の設定$' >/dev/null 2>&1 || break
    sleep 0.1
done
xdotool search --onlyvisible --name '^日付の設定$' >/dev/null 2>&1 && fail "dialog did not close on Enter"

# Focus is back on 変更; 閉じる is the next stop.
xdotool windowfocus --sync "$main"
xdotool key --delay 80 Tab Return
for _ in $(seq 50); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$app" 2>/dev/null && fail "the program did not end on 閉じる"
wait "$app" || fail "the program ended with status $?"
DRIVE
chmod +x "$work/drive.sh"

WORK=$work PROGRAM=$program SHOTS=$shots TZ=Asia/Tokyo LANG=C.UTF-8 "$support/with-xvfb.sh" "$work/drive.sh"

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

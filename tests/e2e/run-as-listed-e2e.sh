#!/usr/bin/env bash
# End-to-end: a run changes the files as they were listed, in the real
# program under Xvfb, driven with keys, on a local folder; times checked on
# the storage to the nanosecond, texts over the accessibility bus.
#
# 1. A listed regular file is replaced by a symbolic link to a file elsewhere
#    (a copy of /etc/passwd) while the date dialog is open: the file
#    elsewhere keeps its time, a notice names the swapped name, the other
#    files change, and a name listed as a link to a file still changes the
#    file it points to (the link itself is left as it is).
# 2. One file at 12:04:05.123456789: Enter, Enter (the dialog's date, 12:04:04,
#    confirmed unedited) leaves it exactly as it was, and Ctrl+Z then has
#    nothing to take back.
# 3. Three files changed, one of them then set by another program: Ctrl+Z
#    names it, gives the other two back, and every row shows its file's
#    actual time at once (no F5).
# Exits 77 where a display or the accessibility bus cannot be had.
#   usage: run-as-listed-e2e.sh PROGRAM [SCREENSHOT_DIR]
set -euo pipefail

program=$(realpath "$1")
shots=${2:+$(realpath "$2")}
# shellcheck source=SCRIPTDIR/../support/lib.sh
source "$(dirname "$(realpath "$0")")/../support/lib.sh"
skip_without_x_and_a11y

make_tokyo_work_dir
mkdir "$work/files" "$work/elsewhere" "$work/one"
for name in a.txt b.txt c.txt; do
    printf 'contents of %s\n' "$name" >"$work/files/$name"
done
printf 'the file lnk.txt points to\n' >"$work/elsewhere/target.txt"
ln -s ../elsewhere/target.txt "$work/files/lnk.txt"
cp /etc/passwd "$work/elsewhere/passwd"
touch -m -d "2001-02-03 04:05:06.123456789" "$work/files/"[abc].txt "$work/elsewhere/target.txt"
touch -m -d "2002-03-04 05:06:07.987654321" "$work/elsewhere/passwd"
touch -h -m -d "2003-04-05 06:07:08.555555555" "$work/files/lnk.txt"
mkdir "$work/three"
for name in x.txt y.txt z.txt; do
    printf 'contents of %s\n' "$name" >"$work/three/$name"
done
touch -m -d "2005-06-07 08:09:10.111111111" "$work/three/"*.txt
printf 'one file\n' >"$work/one/only.txt"
touch -m -d "2020-01-02 12:04:05.123456789" "$work/one/only.txt"
if [[ "$(stat -c %.9Y "$work/one/only.txt")" != *.123456789 ]]; then
    echo "SKIP: $work keeps no nanoseconds in file times"
    exit 77
fi

cat >"$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -euo pipefail
source "$SUPPORT/slow-share-session.sh"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
app=
# Ends the test at once, the program with it.
abort() { echo "FAIL: $*"; exit 1; }
# shellcheck disable=SC2317  # runs as the EXIT trap
finish() { [[ -z "$app" ]] || { kill "$app" 2>/dev/null; wait "$app" 2>/dev/null; } || true; }
trap finish EXIT
mtime() { stat -c %.9Y "$1"; }
notice_id() { xdotool search --onlyvisible --name '^(ｴﾗｰ|日付の変更)$' 2>/dev/null | grep -vx "$main" | head -n1; }
# Waits up to 10 s for a message box; sets notice to its id, empty when none shows.
wait_for_notice() {
    notice=
    for _ in $(seq 100); do
        notice=$(notice_id) && [[ -n "$notice" ]] && return 0
        sleep 0.1
    done
}

# start_in FOLDER: the program started there; sets app and main, focus in the file list.
start_in() {
    (cd "$1" && exec "$PROGRAM") &
    app=$!
    main=$(timeout 20 xdotool search --sync --onlyvisible --name '^日付の変更$' | head -n1) ||
        abort "the main window never appeared"
    xdotool windowfocus --sync "$main"
    sleep 0.5
    # Drive list -> folder tree -> mask -> file list.
    xdotool key --delay 80 Tab Tab Tab
}
open_dialog() { open_date_dialog_on_all "$main" || abort "the date dialog never opened"; }
quit() {
    xdotool windowfocus --sync "$main"
    xdotool key ctrl+q
    for _ in $(seq 50); do
        kill -0 "$app" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app" 2>/dev/null && abort "the program did not end on Ctrl+Q"
    wait "$app" || fail "the program ended with status $?"
    app=
}

dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
files=$WORK/files
elsewhere=$WORK/elsewhere

# --- 1. A link swapped in while the dialog is open ------------------------------
passwd_before=$(mtime "$elsewhere/passwd")
link_before=$(stat -c %.9Y "$files/lnk.txt")
new=$(date -d "2024-05-06 12:34:56" +%s).000000000
start_in "$files"
open_dialog >/dev/null
# Another program puts a link where the listing saw b.txt.
ln -s ../elsewhere/passwd "$files/.b.swap"
mv -T "$files/.b.swap" "$files/b.txt"
xdotool type --delay 40 2024
for value in 05 06 12 34 57; do
    xdotool key Tab
    xdotool type --delay 40 "$value"
done
xdotool key Return
wait_for_notice
[[ -n "$notice" ]] || abort "no message names the swapped b.txt"
[[ "$(xdotool getwindowname "$notice")" == 日付の変更 ]] || fail "the swapped name is reported as an error"
texts=$(/usr/bin/python3 "$SUPPORT/window-texts.py" 日付の変更 5) || true
printf 'the notice reads:\n%s\n' "$texts"
grep -qxF "$files/b.txt" <<<"$texts" || fail "the notice does not name $files/b.txt on a line of its own"
for name in a.txt c.txt lnk.txt; do
    grep -qF "$name" <<<"$texts" && fail "the notice names $name, which was changed"
done
if [[ -n "$SHOTS" ]] && command -v import >/dev/null; then
    import -window "$notice" "$SHOTS/swapped-link-notice.png"
fi
xdotool windowfocus --sync "$notice"
xdotool key Return
[[ "$(mtime "$elsewhere/passwd")" == "$passwd_before" ]] ||
    fail "the file the swapped link points to was changed: $(mtime "$elsewhere/passwd")"
for file in "$files/a.txt" "$files/c.txt" "$elsewhere/target.txt"; do
    [[ "$(mtime "$file")" == "$new" ]] || fail "$file did not get the new date: $(mtime "$file")"
done
[[ "$(stat -c %.9Y "$files/lnk.txt")" == "$link_before" ]] || fail "the link lnk.txt itself was changed"
[[ "$(readlink "$files/b.txt")" == ../elsewhere/passwd ]] || fail "b.txt is no longer the link put there"
cmp -s /etc/passwd "$elsewhere/passwd" || fail "the copy of /etc/passwd changed"
quit
echo "1. the swapped link was left alone and named"

# --- 2. The dialog confirmed unedited -------------------------------------------
only=$WORK/one/only.txt
before=$(mtime "$only")
start_in "$WORK/one"
dialog=$(open_dialog)
xdotool windowfocus --sync "$dialog"
xdotool key Return
for _ in $(seq 50); do
    xdotool search --onlyvisible --name '^日付の設定$' >/dev/null 2>&1 || break
    sleep 0.1
done
status_says "日付は変わりませんでした。" || fail "the status did not say that nothing changed"
[[ "$(mtime "$only")" == "$before" ]] || fail "confirming the date unedited moved the file from $before to $(mtime "$only")"
[[ -z "$(notice_id)" ]] || fail "a message showed"
xdotool windowfocus --sync "$main"
xdotool key ctrl+z
status_says "元に戻す変更はありません。" || fail "Ctrl+Z found something to take back"
[[ "$(mtime "$only")" == "$before" ]] || fail "Ctrl+Z moved the file to $(mtime "$only")"
quit
echo "2. confirmed unedited, the file kept $before"

# --- 3. Rows after a Ctrl+Z that left a file alone -------------------------------
three=$WORK/three
before=$(mtime "$three/x.txt")
start_in "$three"
open_dialog >/dev/null
xdotool type --delay 40 2023
for value in 03 04 05 06 08; do
    xdotool key Tab
    xdotool type --delay 40 "$value"
done
xdotool key Return
new=$(date -d "2023-03-04 05:06:08" +%s).000000000
for _ in $(seq 100); do
    [[ "$(mtime "$three/z.txt")" == "$new" ]] && break
    sleep 0.1
done
[[ "$(mtime "$three/z.txt")" == "$new" ]] || abort "the change did not reach z.txt"
status_says "3 個のファイルの日付を変更しました。" || fail "the change did not end"
touch -m -d "2010-10-10 10:10:10.555555555" "$three/y.txt"
xdotool windowfocus --sync "$main"
xdotool key ctrl+z
wait_for_notice
[[ -n "$notice" ]] || abort "no message names y.txt, set by another program"
xdotool windowfocus --sync "$notice"
xdotool key Return
[[ "$(mtime "$three/x.txt") $(mtime "$three/z.txt")" == "$before $before" ]] || fail "Ctrl+Z did not give x.txt and z.txt back"
rows=
for _ in $(seq 10); do
    rows=$(/usr/bin/python3 "$SUPPORT/list-rows.py" 5) || true
    [[ "$rows" == $'x.txt 2005/06/07 08:09:10\ny.txt 2010/10/10 10:10:10\nz.txt 2005/06/07 08:09:10' ]] && break
    sleep 0.3
done
[[ "$rows" == $'x.txt 2005/06/07 08:09:10\ny.txt 2010/10/10 10:10:10\nz.txt 2005/06/07 08:09:10' ]] ||
    fail "after Ctrl+Z the rows do not show the files' actual times: $(tr '\n' '|' <<<"$rows")"
quit
echo "3. after Ctrl+Z every row shows its file's actual time"

if ((failures == 0)); then
    echo "3 passed, 0 failed"
fi
exit $((failures > 0))
DRIVE
chmod +x "$work/drive.sh"

WORK=$work SUPPORT=$support PROGRAM=$program SHOTS=$shots \
    with_x dbus-run-session -- "$work/drive.sh"

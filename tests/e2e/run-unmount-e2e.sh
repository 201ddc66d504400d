#!/usr/bin/env bash
# End-to-end: a volume the program shows can be unmounted, and once it has
# gone F5 says so and shows the nearest folder that is still there.
#
# An ext4 image is mounted on a loop device over a folder that holds a file
# of its own (under.txt, hidden while the image is mounted). The real program
# runs under Xvfb, driven with xdotool; its message is read through the
# accessibility bus, and what the list shows is checked by what 変更 changes.
# 1. Started in a folder of the volume, its times on screen: umount succeeds.
#    F5 names the folder in an error box, and the list then shows the mount
#    point's own folder: 変更 on every file changes under.txt alone.
# 2. Started at the volume's root: umount succeeds; F5 says the drive was
#    removed, and the list shows what is there now (under.txt).
# Exits 77 where a loop device cannot be mounted (not root, no loop devices).
#   usage: run-unmount-e2e.sh PROGRAM
set -euo pipefail

program=$(realpath "$1")
# shellcheck source=SCRIPTDIR/../support/lib.sh
source "$(dirname "$(realpath "$0")")/../support/lib.sh"
skip_without Xvfb xdotool dbus-run-session mkfs.ext4 mount umount mountpoint
skip_unless "((EUID == 0))" "mounting an ext4 image needs root"
skip_without_a11y_bus

make_tokyo_work_dir
mkdir "$work/mnt"
printf 'x\n' >"$work/mnt/under.txt"
truncate -s 16M "$work/disk.img"
mkfs.ext4 -q -F "$work/disk.img"
# shellcheck disable=SC2016  # expanded when the script ends
on_exit 'if mountpoint -q "$work/mnt"; then umount -l "$work/mnt"; fi'
mount -o loop "$work/disk.img" "$work/mnt" 2>/dev/null || {
    echo "SKIP: a loop device cannot be mounted here"
    exit 77
}
umount "$work/mnt"

cat >"$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -euo pipefail
mnt=$WORK/mnt
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
app=
# shellcheck disable=SC2317  # runs as the EXIT trap
finish() { if [[ -n "$app" ]]; then kill "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true; fi; }
trap finish EXIT
# The accessibility bus first, and the program always on it, to read its messages.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
old=$(date -d "2001-02-03 04:05:06" +%s)
new=$(date -d "2024-05-06 12:34:56" +%s)

# Mounts the image with the folder sub and a file in each.
mount_volume() {
    mount -o loop "$WORK/disk.img" "$mnt"
    mkdir -p "$mnt/sub"
    printf 'x\n' >"$mnt/root.txt"
    printf 'x\n' >"$mnt/sub/s1.txt"
    printf 'x\n' >"$mnt/sub/s2.txt"
    touch -d @"$old" "$mnt/root.txt" "$mnt/sub/"*.txt
}

start_in() {
    (cd "$1" && exec "$PROGRAM") &
    app=$!
    main=$(timeout 30 xdotool search --sync --onlyvisible --name '^日付の変更$' | head -n1)
    xdotool windowfocus --sync "$main"
    # The list and its times on screen.
    sleep 1.5
}

stop_app() {
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    app=
}

# The error box's text, once it shows (and closes it); empty when none shows.
error_text() {
    local box texts=
    box=$(timeout 10 xdotool search --sync --onlyvisible --name '^ｴﾗｰ$' | head -n1) || return 0
    texts=$(/usr/bin/python3 "$SUPPORT/window-texts.py" ｴﾗｰ 10) || true
    xdotool windowfocus --sync "$box"
    xdotool key Return
    printf '%s\n' "$texts"
}

# Selects every file listed and gives them the new date through the dialog.
change_listed() {
    local dialog=
    xdotool windowfocus --sync "$main"
    xdotool key --delay 80 Tab Tab Tab ctrl+a Return
    dialog=$(timeout 10 xdotool search --sync --onlyvisible --name '^日付の設定$' | head -n1) || true
    if [[ -z "$dialog" ]]; then
        fail "$1: no files to change were listed"
        return
    fi
    xdotool windowfocus --sync "$dialog"
    sleep 0.3
    xdotool type --delay 40 2024
    for value in 05 06 12 34 56; do
        xdotool key Tab
        xdotool type --delay 40 "$value"
    done
    xdotool key Return
    for _ in $(seq 100); do
        [[ "$(stat -c %Y "$mnt/under.txt")" == "$new" ]] && return
        sleep 0.05
    done
    fail "$1: under.txt did not get the new date"
}

check_case() {
    local name=$1 start=$2 expected=$3 texts
    touch -d @"$old" "$mnt/under.txt"
    mount_volume
    start_in "$start"
    if ! umount "$mnt" 2>"$WORK/umount.err"; then
        fail "$name: umount failed while the program showed $start: $(cat "$WORK/umount.err")"
        umount -l "$mnt"
    fi
    xdotool windowfocus --sync "$main"
    xdotool key F5
    texts=$(error_text)
    printf '%s: the message reads:\n%s\n' "$name" "$texts"
    grep -qF "$expected" <<<"$texts" || fail "$name: the message does not say: $expected"
    change_listed "$name"
    stop_app
}

check_case "a folder of the volume" "$mnt/sub" "代わりにフォルダ${mnt}を表示します。"
check_case "the volume's root" "$mnt" "フォルダ${mnt}にあったドライブは取り外されました。"
if ((failures == 0)); then
    echo "2 passed, 0 failed"
fi
exit $((failures > 0))
DRIVE
chmod +x "$work/drive.sh"

WORK=$work SUPPORT=$support PROGRAM=$program with_x dbus-run-session -- "$work/drive.sh"

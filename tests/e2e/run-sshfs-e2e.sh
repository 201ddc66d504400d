#!/usr/bin/env bash
# End-to-end on a real SFTP share: a folder mounted with sshfs over an SSH
# server of the test's own on 127.0.0.1, the program started in it under
# Xvfb and driven with keys. SFTP sets both times at once, and sshfs fills
# the one left out with "now": a change through the window and Ctrl+Z after
# it must still leave every file's access time on the server as it was, to
# the second, while the last-write time takes the typed date and then its
# own back. Skips (77) where the server or the mount cannot start.
#   usage: run-sshfs-e2e.sh PROGRAM
set -euo pipefail

program=$(realpath "$1")
# shellcheck source=SCRIPTDIR/../support/lib.sh
source "$(dirname "$(realpath "$0")")/../support/lib.sh"
skip_without Xvfb xdotool

make_tokyo_work_dir

cat >"$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -euo pipefail
source "$SUPPORT/share-drive.sh"
# shellcheck disable=SC2317  # runs as the EXIT trap
finish() { stop_program; }
trap finish EXIT

# The server's files, made on its side: last written 2001, last read 2002.
make_files "$storage" 20 "2001-02-03 04:05:06" "2002-01-01 00:00:00"
mapfile -t files < <(cd "$storage" && printf '%s\n' f*.txt | sort)
old_mtime=$(date -d "2001-02-03 04:05:06" +%s)
old_atime=$(date -d "2002-01-01 00:00:00" +%s)
new_mtime=$(date -d "2024-05-06 12:34:56" +%s)

# check WHAT MTIME: every file on the server has that last-write time and
# its first access time.
check() {
    local what=$1 mtime=$2 with_mtime with_atime
    with_mtime=$( (cd "$storage" && stat -c %Y "${files[@]}") | grep -cx "$mtime" || true)
    with_atime=$( (cd "$storage" && stat -c %X "${files[@]}") | grep -cx "$old_atime" || true)
    echo "$what: $with_mtime of ${#files[@]} with the last-write time, $with_atime with the access time"
    ((with_mtime == ${#files[@]})) || fail "$what: $((${#files[@]} - with_mtime)) files lack the last-write time $mtime"
    ((with_atime == ${#files[@]})) || fail "$what: the access time of $((${#files[@]} - with_atime)) files moved"
}

start_program
open_date_dialog
type_date 2024 05 06 12 34 56
xdotool key Return
wait_for_mtime "$storage/${files[-1]}" "$new_mtime" 60 || fail "the last file never got the date"
check "after the change" "$new_mtime"

xdotool windowfocus --sync "$MAIN_WINDOW"
xdotool key ctrl+z
wait_for_mtime "$storage/${files[-1]}" "$old_mtime" 60 || fail "Ctrl+Z never gave the last file its date back"
check "after Ctrl+Z" "$old_mtime"
stop_program
exit $((failures > 0))
DRIVE
chmod +x "$work/drive.sh"

SUPPORT=$support PROGRAM=$program \
    "$support/with-sshfs.sh" -- "$support/with-xvfb.sh" "$work/drive.sh"

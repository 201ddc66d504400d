#!/usr/bin/env bash
# End-to-end on a slow share: 1,000 files behind a FUSE pass-through that
# waits 5 ms per call, the program started in it, a ping probe in the window
# manager's seat measuring how long the windows go without answering.
#
# A full run: every file gets the typed date, contents and access times stay,
# the progress window appears, and no ping waits 250 ms or more. Then a run
# stopped with Esc in the progress window: exactly a leading part of the list
# (names sort f0001.txt < f0002.txt < ...) carries the new date, at least one
# file and not all, the rest keep theirs, no message box, and the main window
# answers and takes input again.
#   usage: run-slow-share-e2e.sh PROGRAM WM_PING_PROBE
set -euo pipefail

program=$(realpath "$1")
probe=$(realpath "$2")
# shellcheck source=SCRIPTDIR/../support/lib.sh
source "$(dirname "$(realpath "$0")")/../support/lib.sh"
skip_without Xvfb xdotool

make_tokyo_work_dir
mkdir "$work/source" "$work/scratch"

# Access times far in the past: were anything to read the files, relatime
# would move them. The share itself reads nothing unasked (no O_NOATIME
# either), so what the storage shows is what the program did.
# shellcheck source=SCRIPTDIR/../support/slow-share-session.sh
source "$support/slow-share-session.sh"
make_files "$work/source" 1000 "2001-02-03 04:05:06" "2002-01-01 00:00:00"

cat >"$work/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -euo pipefail
source "$SUPPORT/share-drive.sh"
# shellcheck disable=SC2317  # runs as the EXIT trap
finish() { stop_program; stop_probe; }
trap finish EXIT

old_atime=$(date -d "2002-01-01 00:00:00" +%s)
# Odd seconds are stored as the even second below, in local (Tokyo) time.
full_date=$(date -d "2024-05-06 12:34:56" +%s)
stop_date=$(date -d "2023-03-04 05:06:08" +%s)
mapfile -t files < <(cd "$storage" && printf '%s\n' f*.txt | sort)

# count_with_mtime EPOCH FILE...: how many of the files have exactly that
# whole-second modification time.
count_with_mtime() {
    local epoch=$1
    shift
    (cd "$storage" && mtime_of "$@") | grep -cxF "$epoch.000000000" || true
}

start_probe

# --- A full run -------------------------------------------------------------
start_program
open_date_dialog
type_date 2024 05 06 12 34 57
probe_mark
xdotool key Return
started=$(date +%s%N)
wait_for_mtime "$storage/${files[-1]}" "$full_date" 90 || fail "the last file never got the date"
elapsed_ms=$((($(date +%s%N) - started) / 1000000))
# Until the progress window has gone.
for _ in $(seq 250); do
    (($(xdotool search --onlyvisible --name '^日付の変更$' 2>/dev/null | wc -l) <= 1)) && break
    sleep 0.02
done
report=$(probe_report)
echo "full run: ${#files[@]} files in ${elapsed_ms} ms; probe: $report"
max_ping=$(field max_ping_ms "$report")
echo "max_ping_ms=$max_ping (full run of ${#files[@]} files on the 5 ms share)"
[[ "$(field title_ms "$report")" != none ]] || fail "no progress window appeared during the run"
awk -v ms="$max_ping" 'BEGIN { exit !(ms < 250) }' || fail "the windows went ${max_ping} ms without answering (limit 250 ms)"
changed=$(count_with_mtime "$full_date" "${files[@]}")
((changed == ${#files[@]})) || fail "$changed of ${#files[@]} files have the new date"
untouched=$( (cd "$storage" && stat -c %X "${files[@]}") | grep -cx "$old_atime" || true)
((untouched == ${#files[@]})) || fail "the access time of $((${#files[@]} - untouched)) files changed"
(($(field mapped "$report") == 1)) || fail "a window besides the main window is still open: $report"
stop_program

# --- A run stopped with Esc -------------------------------------------------
start_program
open_date_dialog
type_date 2023 03 04 05 06 08
probe_mark
xdotool key Return
if progress=$(wait_for_new_window 10); then
    echo "progress window 0x$(printf '%x' "$progress") after $(field ms "$(grep '^title_mapped ' "$PROBE_OUT" | tail -n1)") ms"
    # Some files done, so the window has progress to show; then Esc.
    wait_for_mtime "$storage/${files[9]}" "$stop_date" 30 || fail "the stopped run never reached the 10th file"
    xdotool windowfocus --sync "$progress"
    xdotool key Escape
    for _ in $(seq 250); do
        visible '^日付の変更$' "$progress" || break
        sleep 0.02
    done
    visible '^日付の変更$' "$progress" && fail "the progress window stayed open after Esc"
    # Nothing may change after the stop; give a stray run time to show itself.
    before=$(count_with_mtime "$stop_date" "${files[@]}")
    sleep 1
    after=$(count_with_mtime "$stop_date" "${files[@]}")
    ((before == after)) || fail "files went on changing after the stop ($before, then $after)"

    mapfile -t mtimes < <(cd "$storage" && mtime_of "${files[@]}")
    prefix=0
    while ((prefix < ${#mtimes[@]})) && [[ "${mtimes[prefix]}" == "$stop_date.000000000" ]]; do
        prefix=$((prefix + 1))
    done
    echo "stopped after $prefix of ${#files[@]} files"
    ((prefix >= 1 && prefix < ${#files[@]})) || fail "the stop left $prefix of ${#files[@]} files changed"
    rest=$(count_with_mtime "$full_date" "${files[@]:prefix}")
    ((rest == ${#files[@]} - prefix)) ||
        fail "after the first $prefix files, $((${#files[@]} - prefix - rest)) do not keep their date"

    # The main window answers, shows no message and takes input: Enter on
    # 変更 (where the focus was) opens the dialog again, Esc closes it.
    probe_mark
    sleep 1
    report=$(probe_report)
    echo "after the stop: $report"
    (($(field answered "$report") > 0)) || fail "the main window does not answer after the stop"
    (($(field mapped "$report") == 1)) || fail "a window besides the main window is open after the stop: $report"
    xdotool windowfocus --sync "$MAIN_WINDOW"
    xdotool key Return
    if dialog=$(timeout 10 xdotool search --sync --onlyvisible --name '^日付の設定$' | head -n1); then
        xdotool windowfocus --sync "$dialog"
        xdotool key Escape
    else
        fail "the main window takes no input after the stop"
    fi
else
    fail "no progress window appeared within 10 s; nothing to stop"
    wait_for_mtime "$storage/${files[-1]}" "$stop_date" 90 || true
fi
stop_program
stop_probe

untouched=$( (cd "$storage" && stat -c %X "${files[@]}") | grep -cx "$old_atime" || true)
((untouched == ${#files[@]})) || fail "after both runs the access time of $((${#files[@]} - untouched)) files changed"
# Last, as reading moves access times.
for name in "${files[@]}"; do
    [[ "$(cat "$storage/$name")" == "contents of $name" ]] || fail "$name contents changed"
done
end_checks 2
DRIVE
chmod +x "$work/drive.sh"

SUPPORT=$support PROGRAM=$program PROBE=$probe SCRATCH=$work/scratch \
    "$support/with-loopfs.sh" --delay-ms 5 "$work/source" "$work/mount" -- \
    "$support/with-xvfb.sh" "$work/drive.sh"

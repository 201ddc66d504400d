#!/usr/bin/env bash
# Builds the program and measures a change of 1,000 files on a slow share (a
# FUSE pass-through answering every call after 5 ms) under Xvfb, with a ping
# probe in the window manager's seat. Prints Markdown rows in the README's
# table format, each next to a reference measured in the same run:
#   - the longest the windows went without answering during the change,
#     against the same probe on the idle program (the probe's own floor);
#   - the time from OK to the progress window being mapped;
#   - the whole change, and Ctrl+Z taking it back (pressed in the window),
#     against touch -m -d on the same files over the share, and the longest
#     the windows went without answering during Ctrl+Z.
# Medians of ROUNDS rounds (default 3), ours and the reference alternately.
#   usage: run-slow-share-benchmark.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}

scripts/install-deps.sh
cmake --preset bench
cmake --build --preset bench

# shellcheck source=SCRIPTDIR/../tests/support/lib.sh
source tests/support/lib.sh
make_tokyo_work_dir
mkdir "$work/source" "$work/scratch"
# shellcheck source=SCRIPTDIR/../tests/support/slow-share-session.sh
source tests/support/slow-share-session.sh
make_files "$work/source" 1000 "2001-02-03 04:05:06" "2002-01-01 00:00:00"

cat >"$work/measure.sh" <<'MEASURE'
#!/usr/bin/env bash
set -euo pipefail
source "$SUPPORT/slow-share-session.sh"
export MOUNT=$LOOPFS_MOUNT
storage=$LOOPFS_SOURCE
# shellcheck disable=SC2317  # runs as the EXIT trap
finish() { stop_program; stop_probe; }
trap finish EXIT
now_ms() { echo $(($(date +%s%N) / 1000000)); }

start_probe
: >"$SCRATCH/ours.tsv"
original=$(mtime_of "$storage/f1000.txt")
original=${original%.*}
for ((round = 1; round <= ROUNDS; round++)); do
    begin_round "$round"
    probe_mark
    start=$(now_ms)
    xdotool key Return
    wait_for_mtime "$storage/f1000.txt" "$epoch" 120 || { echo "round $round: the change never finished" >&2; exit 1; }
    run_ms=$(($(now_ms) - start))
    for _ in $(seq 250); do
        (($(xdotool search --onlyvisible --name '^日付の変更$' 2>/dev/null | wc -l) <= 1)) && break
        sleep 0.02
    done
    busy=$(probe_report)
    # The same program idle for a while, once the run has settled: what the
    # probe sees when nothing runs.
    sleep 1
    probe_mark
    sleep 5
    idle=$(probe_report)
    changed=$( (cd "$storage" && mtime_of f*.txt) | grep -cxF "$epoch.000000000" || true)
    ((changed == 1000)) || { echo "round $round: only $changed of 1000 files changed" >&2; exit 1; }

    # Ctrl+Z takes the change back, through the window as a user does.
    xdotool windowfocus --sync "$MAIN_WINDOW"
    sleep 0.3
    probe_mark
    start=$(now_ms)
    xdotool key ctrl+z
    wait_for_mtime "$storage/f1000.txt" "$original" 120 || { echo "round $round: Ctrl+Z never finished" >&2; exit 1; }
    undo_ms=$(($(now_ms) - start))
    sleep 0.5
    undo_busy=$(probe_report)
    stop_program
    restored=$( (cd "$storage" && mtime_of f*.txt) | grep -cxF "$original.000000000" || true)
    ((restored == 1000)) || { echo "round $round: only $restored of 1000 files restored" >&2; exit 1; }

    start=$(now_ms)
    touch -m -d "2024-05-07 12:34:$second" "$MOUNT"/f*.txt
    touch_ms=$(($(now_ms) - start))
    # Back to the first date, in the storage itself, for the next round's
    # Ctrl+Z to give back.
    touch -m -d "@$original" "$storage"/f*.txt
    first=$(field title_ms "$busy")
    printf '%s\t%s\t%s\t%s\t%s\n' "$(field max_ping_ms "$busy")" "$(field max_ping_ms "$idle")" \
        "${first/none/nan}" "$run_ms" "$touch_ms" >>"$SCRATCH/ours.tsv"
    printf '%s\t%s\n' "$undo_ms" "$(field max_ping_ms "$undo_busy")" >>"$SCRATCH/undo.tsv"
    echo "round $round: change ${run_ms} ms, Ctrl+Z ${undo_ms} ms, touch ${touch_ms} ms; during: $busy; Ctrl+Z: $undo_busy; idle: $idle" >&2
done

busy=$(cut -f1 "$SCRATCH/ours.tsv" | median)
idle=$(cut -f2 "$SCRATCH/ours.tsv" | median)
run=$(cut -f4 "$SCRATCH/ours.tsv" | median)
touched=$(cut -f5 "$SCRATCH/ours.tsv" | median)
undo=$(cut -f1 "$SCRATCH/undo.tsv" | median)
undo_busy=$(cut -f2 "$SCRATCH/undo.tsv" | median)
first=nan
if ! cut -f3 "$SCRATCH/ours.tsv" | grep -qx nan; then
    first=$(cut -f3 "$SCRATCH/ours.tsv" | median)
fi
row() { # WHAT OURS REFERENCE_NAME REFERENCE TARGET MET
    local ratio
    ratio=$(awk -v o="$2" -v r="$4" 'BEGIN { if (r > 0) printf "%.2f", o / r; else print "—" }')
    printf '| %s | %.1f ms | %s: %.1f ms | %s | %s | %s |\n' "$1" "$2" "$3" "$4" "$ratio" "$5" "$6"
}
status=0
responsive=yes
awk -v ms="$busy" 'BEGIN { exit !(ms < 100) }' || { responsive="**no**"; status=3; }
echo "| What | Ours | Reference (same run) | Ratio | Target | Met |"
echo "|---|---|---|---|---|---|"
row "Longest unresponsive interval, changing 1,000 files on a 5 ms share" "$busy" \
    "same program idle" "$idle" "< 100 ms" "$responsive"
if [[ "$first" == nan ]]; then
    echo "| OK to first progress display, 1,000 files on a 5 ms share | no progress window | — | — | (for reference) | **no** |"
    status=3
else
    printf '| OK to first progress display, 1,000 files on a 5 ms share | %.1f ms | — | — | (for reference) | yes |\n' "$first"
fi
met() { awk -v o="$1" -v r="$2" -v f="$3" 'BEGIN { print (o <= f * r) ? "yes" : "**no**" }'; }
row "Change the date of 1,000 files on a 5 ms share" "$run" "touch -m -d" "$touched" "≤ 0.4× touch" "$(met "$run" "$touched" 0.4)"
row "Ctrl+Z on 1,000 files on a 5 ms share" "$undo" "touch -m -d" "$touched" "≤ 0.4× touch" "$(met "$undo" "$touched" 0.4)"
undo_responsive=yes
awk -v ms="$undo_busy" 'BEGIN { exit !(ms < 100) }' || { undo_responsive="**no**"; status=3; }
row "Longest unresponsive interval, Ctrl+Z on 1,000 files on a 5 ms share" "$undo_busy" \
    "same program idle" "$idle" "< 100 ms" "$undo_responsive"
exit "$status"
MEASURE
chmod +x "$work/measure.sh"

echo "Measured $(date -u +%Y-%m-%d) on $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GiB", $2/1048576}' /proc/meminfo), $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n1)"
SUPPORT=$PWD/tests/support PROGRAM=$PWD/build/bench/app/file-date-changer PROBE=$PWD/build/bench/tools/wm-ping-probe \
    SCRATCH=$work/scratch ROUNDS=$rounds \
    tests/support/with-loopfs.sh --delay-ms 5 "$work/source" "$work/mount" -- \
    tests/support/with-xvfb.sh "$work/measure.sh"

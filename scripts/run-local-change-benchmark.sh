#!/usr/bin/env bash
# Builds the program and measures, through the real window under Xvfb, a
# change of FILES local files (default 100,000) and Ctrl+Z taking it back,
# each against `find | xargs touch -m -d` on the same files, alternately in
# one run. A ping probe in the window manager's seat records the longest the
# windows go without answering during each. The end of a run is the moment
# its last file (the last in list order) reads the new time, watched every
# millisecond; touch is timed as a command. Prints Markdown rows in the README's table format, medians of
# ROUNDS rounds (default 3).
#   usage: run-local-change-benchmark.sh [FILES] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-100000}
rounds=${2:-3}

scripts/install-deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench

# shellcheck source=SCRIPTDIR/../tests/support/lib.sh
source tests/support/lib.sh
make_tokyo_work_dir
mkdir "$work/files" "$work/scratch"
make_empty_files "$work/files" "$count"
touch -m -d "2001-02-03 04:05:06" "$work/files"/f0000001.txt

cat >"$work/measure.sh" <<'MEASURE'
#!/usr/bin/env bash
set -euo pipefail
source "$SUPPORT/slow-share-session.sh"
# shellcheck disable=SC2317  # runs as the EXIT trap
finish() { stop_program; stop_probe; [[ -z "${WATCHER:-}" ]] || kill "$WATCHER" 2>/dev/null || true; }
trap finish EXIT
last=$(printf 'f%07d.txt' "$COUNT")
# Starts a watcher on the last file, which notes the moment it reads the time
# NANOSECONDS (since the epoch).
watch_last() { # NANOSECONDS
    rm -f "$SCRATCH/seen"
    /usr/bin/python3 - "$MOUNT/$last" "$1" "$SCRATCH/seen" <<'PY' &
import os, sys, time
path, wanted, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
deadline = time.monotonic() + 600
while time.monotonic() < deadline:
    st = os.stat(path)
    if st.st_mtime_ns == wanted:
        with open(out, "w") as f:
            f.write("%d\n" % time.time_ns())
        sys.exit(0)
    time.sleep(0.001)
sys.exit(1)
PY
    WATCHER=$!
    sleep 0.2
}
# Waits for the watcher; sets ELAPSED_MS to the milliseconds from START_NS.
wait_for_last() { # START_NS
    wait "$WATCHER" || { echo "the run never finished" >&2; exit 1; }
    ELAPSED_MS=$(awk -v s="$1" '{ printf "%.1f\n", ($1 - s) / 1e6 }' "$SCRATCH/seen")
}
now_ns() { date +%s%N; }
# The progress window has gone: only the main window is left with the title.
wait_for_no_window_but_main() {
    for _ in $(seq 500); do
        (($(xdotool search --onlyvisible --name '^日付の変更$' 2>/dev/null | wc -l) <= 1)) && return 0
        sleep 0.02
    done
}

start_probe
original=$(stat -c %.9Y "$MOUNT/$last")
for ((round = 1; round <= ROUNDS; round++)); do
    begin_round "$round"
    watch_last "${epoch}000000000"
    probe_mark
    start=$(now_ns)
    xdotool key Return
    wait_for_last "$start"
    run_ms=$ELAPSED_MS
    wait_for_no_window_but_main
    busy=$(probe_report)

    xdotool windowfocus --sync "$MAIN_WINDOW"
    sleep 0.5
    watch_last "${original/./}"
    probe_mark
    start=$(now_ns)
    xdotool key ctrl+z
    wait_for_last "$start"
    undo_ms=$ELAPSED_MS
    wait_for_no_window_but_main
    undo_busy=$(probe_report)
    stop_program

    start=$(now_ns)
    find "$MOUNT" -maxdepth 1 -type f -print0 | xargs -0 touch -m -d "2024-05-07 12:34:$second"
    touch_ms=$(awk -v s="$start" -v e="$(now_ns)" 'BEGIN { printf "%.1f\n", (e - s) / 1e6 }')
    touch -m -d "@$original" "$MOUNT/$last"  # the next round's Ctrl+Z gives this back
    printf '%s\t%s\t%s\t%s\t%s\n' "$run_ms" "$undo_ms" "$touch_ms" \
        "$(field max_ping_ms "$busy")" "$(field max_ping_ms "$undo_busy")" >>"$SCRATCH/rounds.tsv"
    echo "round $round: change ${run_ms} ms, Ctrl+Z ${undo_ms} ms, find | xargs touch ${touch_ms} ms; during the change: $busy; Ctrl+Z: $undo_busy" >&2
done

column() { cut -f"$1" "$SCRATCH/rounds.tsv" | median; }
run=$(column 1) undo=$(column 2) touched=$(column 3) busy=$(column 4) undo_busy=$(column 5)
met() { awk -v o="$1" -v r="$2" -v f="$3" 'BEGIN { print (o <= f * r) ? "yes" : "**no**" }'; }
row() { # WHAT OURS REFERENCE_NAME REFERENCE TARGET MET
    printf '| %s | %.1f ms | %s: %.1f ms | %.2f | %s | %s |\n' "$1" "$2" "$3" "$4" \
        "$(awk -v o="$2" -v r="$4" 'BEGIN { print o / r }')" "$5" "$6"
}
echo "| What | Ours | Reference (same run) | Ratio | Target | Met |"
echo "|---|---|---|---|---|---|"
row "Change the date of $COUNT_TEXT local files, through the window" "$run" \
    "find \\| xargs touch -m -d" "$touched" "≤ 1.0×" "$(met "$run" "$touched" 1.0)"
row "Ctrl+Z on $COUNT_TEXT local files, through the window" "$undo" \
    "find \\| xargs touch -m -d" "$touched" "≤ 1.0×" "$(met "$undo" "$touched" 1.0)"
row "Longest unresponsive interval, changing $COUNT_TEXT local files" "$busy" "limit" 100 "< 100 ms" \
    "$(met "$busy" 100 0.999)"
row "Longest unresponsive interval, Ctrl+Z on $COUNT_TEXT local files" "$undo_busy" "limit" 100 "< 100 ms" \
    "$(met "$undo_busy" 100 0.999)"
MEASURE
chmod +x "$work/measure.sh"

echo "Measured $(date -u +%Y-%m-%d) on $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GiB", $2/1048576}' /proc/meminfo), $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n1)"
SUPPORT=$PWD/tests/support PROGRAM=$PWD/build/bench/app/file-date-changer PROBE=$PWD/build/bench/tools/wm-ping-probe \
    SCRATCH=$work/scratch ROUNDS=$rounds MOUNT=$work/files COUNT=$count \
    COUNT_TEXT=$(sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$count") \
    tests/support/with-xvfb.sh "$work/measure.sh"

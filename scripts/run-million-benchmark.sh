#!/usr/bin/env bash
# Builds the program and measures the whole path a user takes through a
# folder of 1,000,000 files under Xvfb: the folder is listed, Ctrl+A selects
# every file, 変更 and OK change them all. A ping probe in the window
# manager's seat records the longest time the windows go without answering,
# over all of it; the same probe on the program idle is the reference.
# Prints Markdown rows in the README's table format.
#   usage: run-million-benchmark.sh [FILES]
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-1000000}

scripts/install-deps.sh
cmake --preset bench
cmake --build --preset bench

# shellcheck source=SCRIPTDIR/../tests/support/lib.sh
source tests/support/lib.sh
make_tokyo_work_dir
mkdir "$work/files" "$work/scratch"
make_empty_files "$work/files" "$count"
touch -m -d "2001-02-03 04:05:06" "$work/files"/f0000001.txt "$work/files/f$(printf '%07d' "$count").txt"

cat >"$work/measure.sh" <<'MEASURE'
#!/usr/bin/env bash
set -euo pipefail
source "$SUPPORT/slow-share-session.sh"
finish() { stop_program; stop_probe; }
trap finish EXIT
now_ms() { echo $(($(date +%s%N) / 1000000)); }

start_probe
probe_mark
start=$(now_ms)
start_program
wait_until_idle
listed_ms=$(($(now_ms) - start))
open_date_dialog
type_date 2024 05 06 12 34 56
epoch=$(date -d "2024-05-06 12:34:56" +%s)
start=$(now_ms)
xdotool key Return
last=$(printf 'f%07d.txt' "$COUNT")
wait_for_mtime "$MOUNT/$last" "$epoch" 600 || { echo "the change never finished" >&2; exit 1; }
changed_ms=$(($(now_ms) - start))
busy=$(probe_report)
sleep 1
probe_mark
sleep 5
idle=$(probe_report)
rss_kb=$(awk '/VmHWM/ { print $2 }' "/proc/$APP_PID/status")
echo "listed (to idle) in ${listed_ms} ms, changed in ${changed_ms} ms; during: $busy; idle: $idle; peak RSS ${rss_kb} kB" >&2
ping=$(field max_ping_ms "$busy")
met=yes
awk -v ms="$ping" 'BEGIN { exit !(ms < 100) }' || met="**no**"
printf '| Longest unresponsive interval: list, select all and change %s files | %.1f ms | same program idle: %.1f ms | %s | < 100 ms | %s |\n' \
    "$COUNT_TEXT" "$ping" "$(field max_ping_ms "$idle")" \
    "$(awk -v o="$ping" -v r="$(field max_ping_ms "$idle")" 'BEGIN { printf "%.2f", o / r }')" "$met"
printf '| Change the date of %s files (OK to last file) | %.1f ms | — | — | (for reference) | yes |\n' "$COUNT_TEXT" "$changed_ms"
MEASURE
chmod +x "$work/measure.sh"

echo "Measured $(date -u +%Y-%m-%d) on $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GiB", $2/1048576}' /proc/meminfo), $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n1)"
echo "| What | Ours | Reference (same run) | Ratio | Target | Met |"
echo "|---|---|---|---|---|---|"
SUPPORT=$PWD/tests/support PROGRAM=$PWD/build/bench/app/file-date-changer PROBE=$PWD/build/bench/tools/wm-ping-probe \
    SCRATCH=$work/scratch MOUNT=$work/files COUNT=$count COUNT_TEXT=$(sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$count") \
    with_x "$work/measure.sh"

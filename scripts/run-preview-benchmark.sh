#!/usr/bin/env bash
# Builds the program and measures, through the real window under Xvfb, how
# long the windows go without answering while 日付の確認 opens on FILES
# local files (default 20,000) and fills: every file selected, the list's
# menu, ファイル名の日時に合わせる. Every name holds a date, so that every row
# has a time now, a new time and a source to show. A ping probe in the window
# manager's seat pings the program's windows every 50 ms from just before
# the menu is opened until the program has used no processor time for a
# second (the preview has read and shown every file). The same probe on the
# program idle, before the menu, is the reference. Prints Markdown rows in
# the README's table format, medians of ROUNDS rounds (default 3).
# With "tree", the files lie in folders of 100 below the start folder, and
# the preview is the folder tree's このフォルダ以下をファイル名の日時に合わせる
# on the start folder (walk, reads and rows of the whole tree).
#   usage: run-preview-benchmark.sh [FILES] [ROUNDS] [tree]
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-20000}
rounds=${2:-3}
tree=${3:-}
[[ -z "$tree" || "$tree" == tree ]] || { echo "usage: run-preview-benchmark.sh [FILES] [ROUNDS] [tree]" >&2; exit 2; }

# FDC_PROGRAM and FDC_PROBE measure a build of one's own instead.
if [[ -z "${FDC_PROGRAM:-}" ]]; then
    scripts/install-deps.sh
    cmake --preset bench >/dev/null
    cmake --build --preset bench --target file-date-changer wm-ping-probe
fi

# shellcheck source=SCRIPTDIR/../tests/support/lib.sh
source tests/support/lib.sh
make_tokyo_work_dir
mkdir "$work/files" "$work/scratch"
echo "Creating $count files..." >&2
/usr/bin/python3 - "$work/files" "$count" "$tree" <<'PY'
import datetime, os, sys
folder, count, tree = sys.argv[1], int(sys.argv[2]), sys.argv[3] == "tree"
start = datetime.datetime(2024, 2, 3, 12, 34, 56)
fd = None
for i in range(count):
    if fd is None or (tree and i % 100 == 0):
        if fd is not None:
            os.close(fd)
        below = os.path.join(folder, "%04d" % (i // 100)) if tree else folder
        os.makedirs(below, exist_ok=True)
        fd = os.open(below, os.O_DIRECTORY)
    name = (start + datetime.timedelta(seconds=37 * i)).strftime("IMG_%Y%m%d_%H%M%S") + "_%06d.jpg" % i
    os.close(os.open(name, os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd))
os.close(fd)
PY

cat >"$work/measure.sh" <<'MEASURE'
#!/usr/bin/env bash
set -euo pipefail
source "$SUPPORT/slow-share-session.sh"
finish() { stop_program; stop_probe; }
trap finish EXIT
preview_shown() { xdotool search --onlyvisible --name '^日付の確認$' 2>/dev/null | head -n1; }

start_probe
for ((round = 1; round <= ROUNDS; round++)); do
    start_program
    wait_until_idle
    xdotool windowfocus --sync "$MAIN_WINDOW"
    sleep 0.5
    if [[ -n "$TREE" ]]; then
        # Drive list -> folder tree, on the start folder.
        xdotool key --delay 80 Tab
    else
        # Drive list -> folder tree -> mask -> file list; select every file.
        xdotool key --delay 80 Tab Tab Tab ctrl+a
    fi
    wait_until_idle
    probe_mark
    sleep 2
    idle=$(probe_report)
    probe_mark
    xdotool key shift+F10
    sleep 0.5
    xdotool key n
    for _ in $(seq 200); do
        [[ -n "$(preview_shown)" ]] && break
        sleep 0.05
    done
    [[ -n "$(preview_shown)" ]] || { echo "the preview never appeared" >&2; exit 1; }
    wait_until_idle
    busy=$(probe_report)
    stop_program
    printf '%s\t%s\n' "$(field max_ping_ms "$busy")" "$(field max_ping_ms "$idle")" >>"$SCRATCH/rounds.tsv"
    echo "round $round: preview of $COUNT_TEXT files: $busy; idle: $idle" >&2
done

busy=$(cut -f1 "$SCRATCH/rounds.tsv" | median)
idle=$(cut -f2 "$SCRATCH/rounds.tsv" | median)
met=yes
awk -v ms="$busy" 'BEGIN { exit !(ms < 100) }' || met="**no**"
echo "| What | Ours | Reference (same run) | Ratio | Target | Met |"
echo "|---|---|---|---|---|---|"
if [[ -n "$TREE" ]]; then
    what="preview of a tree of $COUNT_TEXT local files in folders of 100 (このフォルダ以下をファイル名の日時に合わせる)"
else
    what="preview of $COUNT_TEXT local files (ファイル名の日時)"
fi
printf '| Longest unresponsive interval, %s | %.1f ms | same program idle: %.1f ms | %s | < 100 ms | %s |\n' \
    "$what" "$busy" "$idle" "$(awk -v o="$busy" -v r="$idle" 'BEGIN { printf "%.2f", o / r }')" "$met"
MEASURE
chmod +x "$work/measure.sh"

echo "Measured $(date -u +%Y-%m-%d) on $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GiB", $2/1048576}' /proc/meminfo), $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n1)"
SUPPORT=$PWD/tests/support PROGRAM=${FDC_PROGRAM:-$PWD/build/bench/app/file-date-changer} \
    PROBE=${FDC_PROBE:-$PWD/build/bench/tools/wm-ping-probe} \
    SCRATCH=$work/scratch ROUNDS=$rounds MOUNT=$work/files COUNT=$count TREE=$tree \
    COUNT_TEXT=$(sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$count") \
    with_x "$work/measure.sh"

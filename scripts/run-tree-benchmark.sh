#!/usr/bin/env bash
# Times the folder tree's menu over a whole tree, in process (bench_tree_preview):
#  - the preview of the dates in the names of 100,000 empty files in 1,000
#    folders, and OK on it (its plan through the change command), each
#    against `find | xargs touch -m -d` over the same files;
#  - the preview of the capture times of PHOTOS small JPEGs dated by
#    exiftool (default 10,000) in 100 folders, against one `exiv2 -K
#    Exif.Photo.DateTimeOriginal pr` process over the same files;
#  - the peak memory of the preview and its plan over 100,000 files in
#    folders side by side and in deep chains.
# With "million", the names' row again over 1,000,000 files in 10,000
# folders (3 rounds); with "share", OK on the names' preview of 1,000 files
# in 10 folders on a share answering every call after 5 ms (loopfs, FUSE),
# against the same sets alone one after another (3 rounds). Prints Markdown
# rows in the README's table format, medians of ROUNDS rounds (default 5; 3
# for memory).
#   usage: run-tree-benchmark.sh [ROUNDS] [PHOTOS] [million] [share]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
photos=${2:-10000}
extras=" ${*:3} "

scripts/install-deps.sh
cmake --preset bench >/dev/null
cmake --build build/bench --target bench_tree_preview

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
scripts/make-bench-photos.sh "$work/photos" "$photos" 100

bench=build/bench/bench/bench_tree_preview
echo "Measured $(date -u +%Y-%m-%d) on $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GiB", $2/1048576}' /proc/meminfo), $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n1), load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "| What | Ours | Reference (same run) | Ratio | Target | Met |"
echo "|---|---|---|---|---|---|"
"$bench" names 1000 100 "$rounds"
"$bench" capture "$work/photos" "$rounds"
"$bench" memory 3
if [[ "$extras" == *" million "* ]]; then
    "$bench" names 10000 100 3
fi
if [[ "$extras" == *" share "* ]]; then
    mkdir "$work/source" "$work/mount"
    "$bench" make "$work/source" 10 100
    tests/support/with-loopfs.sh --delay-ms 5 "$work/source" "$work/mount" -- "$bench" share "$work/mount" 3
fi
echo "Load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

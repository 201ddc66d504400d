#!/usr/bin/env bash
# Makes FILES small JPEGs (default 10,000) with EXIF written by exiftool
# (capture time, sub-seconds, offset) and times the preview the window runs
# over them (their capture times, in process) against `exiv2 -K Exif.Photo.DateTimeOriginal pr`
# over all of them as one process, alternately in one run. Prints a Markdown
# row in the README's table format, medians of ROUNDS rounds (default 3).
# With DELAY_MS, the photos are read through a share (loopfs, FUSE) that
# answers each call after that many milliseconds.
#   usage: run-media-date-benchmark.sh [FILES] [ROUNDS] [DELAY_MS]
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-10000}
rounds=${2:-3}

scripts/install-deps.sh
cmake --preset bench >/dev/null
cmake --build build/bench --target bench_media_date

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
delay=${3:-}
folder=$work/photos
scripts/make-bench-photos.sh "$folder" "$count"

echo "Measured $(date -u +%Y-%m-%d) on $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GiB", $2/1048576}' /proc/meminfo), $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n1)"
echo "| What | Ours | Reference (same run) | Ratio |"
echo "|---|---|---|---|"
if [[ -z "$delay" ]]; then
    build/bench/bench/bench_media_date "$folder" "$rounds"
else
    mkdir "$work/share"
    tests/support/with-loopfs.sh --delay-ms "$delay" "$folder" "$work/share" -- \
        build/bench/bench/bench_media_date "$work/share" "$rounds"
fi

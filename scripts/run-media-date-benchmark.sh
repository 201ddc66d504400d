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
mkdir -p "$folder"
# A 320x240 photo of noise (some 30 kB, its pixels after the EXIF as a
# camera writes them), copied under COUNT names.
ffmpeg -v error -y -f lavfi -i "nullsrc=s=320x240,geq=random(1)*255:128:128" -frames:v 1 "$work/base.jpg"
exiftool -q -overwrite_original '-DateTimeOriginal=2024:02:03 12:34:56' -SubSecTimeOriginal=789 \
    -OffsetTimeOriginal=+09:00 '-CreateDate=2024:02:03 12:34:56' -Make=Bench -Model=Bench "$work/base.jpg"
for ((i = 1; i <= count; i++)); do
    printf '%s/IMG_%05d.JPG\0' "$folder" "$i"
done | xargs -0 -n 1000 sh -c 'for f; do cp "$0" "$f"; done' "$work/base.jpg"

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

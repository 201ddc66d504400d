#!/usr/bin/env bash
# Makes COUNT small JPEGs with EXIF written by exiftool (capture time,
# sub-seconds, offset) in FOLDER, or spread over FOLDERS folders below it
# (FOLDER/000, FOLDER/001, ...) when FOLDERS is given. One photo is made and
# copied under every name.
#   usage: make-bench-photos.sh FOLDER COUNT [FOLDERS]
set -euo pipefail
folder=$1
count=$2
folders=${3:-}
mkdir -p "$folder"
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
# A 320x240 photo of noise (some 30 kB, its pixels after the EXIF as a
# camera writes them).
ffmpeg -v error -y -f lavfi -i "nullsrc=s=320x240,geq=random(1)*255:128:128" -frames:v 1 "$base/base.jpg"
exiftool -q -overwrite_original '-DateTimeOriginal=2024:02:03 12:34:56' -SubSecTimeOriginal=789 \
    -OffsetTimeOriginal=+09:00 '-CreateDate=2024:02:03 12:34:56' -Make=Bench -Model=Bench "$base/base.jpg"
if [[ -n "$folders" ]]; then
    for ((f = 0; f < folders; f++)); do
        mkdir -p "$(printf '%s/%03d' "$folder" "$f")"
    done
fi
for ((i = 1; i <= count; i++)); do
    if [[ -n "$folders" ]]; then
        printf '%s/%03d/IMG_%05d.JPG\0' "$folder" $((i % folders)) "$i"
    else
        printf '%s/IMG_%05d.JPG\0' "$folder" "$i"
    fi
done | xargs -0 -n 1000 sh -c 'for f; do cp "$0" "$f"; done' "$base/base.jpg"

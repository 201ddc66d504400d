#!/usr/bin/env bash
# What a screen reader sees: the real program on a private accessibility bus
# (dbus-run-session, at-spi2-core) under Xvfb, read with pyatspi as Orca
# reads it. Exits 77 (skipped) when a tool is missing.
#   usage: run-a11y.sh PROGRAM
set -euo pipefail

program=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
python=/usr/bin/python3
for tool in Xvfb dbus-run-session xdotool "$python"; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done
if ! "$python" -c 'import pyatspi' 2>/dev/null; then
    echo "SKIP: python3-pyatspi is not installed"
    exit 77
fi
if [[ ! -e /usr/share/dbus-1/services/org.a11y.Bus.service ]]; then
    echo "SKIP: at-spi2-core is not installed"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/files/sub_a" "$work/files/日本語" "$work/files/.hidden"
long=$(printf 'a%.0s' $(seq 90))MIDDLE$(printf 'z%.0s' $(seq 100)).txt
touch "$work/files/a.txt" "$work/files/b.doc" "$work/files/$long" "$work/files/.hidden.txt"
TZ=Asia/Tokyo touch -d "2001-02-03 04:05:06" "$work/files/a.txt" "$work/files/b.doc" "$work/files/$long"

TZ=Asia/Tokyo LANG=C.UTF-8 \
    "$here/../support/with-xvfb.sh" dbus-run-session -- "$python" "$here/check-a11y.py" "$program" "$work"

#!/usr/bin/env bash
# What a screen reader sees: the real program on a private accessibility bus
# (dbus-run-session, at-spi2-core) under Xvfb, read with pyatspi as Orca
# reads it. Exits 77 (skipped) when a tool is missing.
#   usage: run-a11y.sh PROGRAM
set -euo pipefail

program=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
python=/usr/bin/python3
# shellcheck source=SCRIPTDIR/../support/lib.sh
source "$here/../support/lib.sh"
skip_without Xvfb dbus-run-session xdotool "$python"
skip_unless "$python -c 'import pyatspi'" "python3-pyatspi is not installed"
skip_unless "[[ -e /usr/share/dbus-1/services/org.a11y.Bus.service ]]" "at-spi2-core is not installed"
make_work_dir
mkdir -p "$work/files/sub_a" "$work/files/日本語" "$work/files/.hidden"
long=$(printf 'a%.0s' $(seq 90))MIDDLE$(printf 'z%.0s' $(seq 100)).txt
touch "$work/files/a.txt" "$work/files/b.doc" "$work/files/$long" "$work/files/.hidden.txt"

TZ=Asia/Tokyo LANG=C.UTF-8 \
    with_x dbus-run-session -- "$python" "$here/check-a11y.py" "$program" "$work"

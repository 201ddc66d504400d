#!/usr/bin/env bash
# The program is started from whatever folder the user is in, often one on a
# share. The dynamic loader must never look for the program's libraries
# there: a file planted in that folder would be loaded as Qt, and on a share
# that does not answer the program would never start.
#
# Runs the loader alone (no window) from a folder holding a planted
# libQt6Core.so.6 and fails on any library looked for by a relative name.
#   usage: run-start-folder-e2e.sh PROGRAM
set -euo pipefail

program=$(realpath "$1")
# shellcheck source=SCRIPTDIR/../support/lib.sh
source "$(dirname "$(realpath "$0")")/../support/lib.sh"

make_work_dir
echo "not a library" >"$work/libQt6Core.so.6"
trace=$(cd "$work" && LD_TRACE_LOADED_OBJECTS=1 LD_DEBUG=libs "$program" 2>&1) ||
    fail "the loader could not load the program's libraries: $(tail -n 1 <<<"$trace")"
if ! grep -q 'trying file=/' <<<"$trace"; then
    echo "SKIP: this loader does not report its search (LD_DEBUG)"
    exit 77
fi
if relative=$(grep -E 'trying file=[^/]' <<<"$trace"); then
    fail "the loader searches the current folder: $(head -n 3 <<<"$relative")"
fi
if grep -F "$work" <<<"$trace"; then
    fail "a library was taken from the current folder"
fi
echo "PASS: no library is looked for in the folder the program starts in"

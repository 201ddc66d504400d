#!/usr/bin/env bash
# Runs a command in a fresh Xvfb on a display the server picks itself
# (-displayfd), so that runs side by side never race for a display number
# as xvfb-run -a can.
#   usage: with-xvfb.sh COMMAND [ARGS...]
set -euo pipefail

ready=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$ready" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$ready"' EXIT
for _ in $(seq 100); do
    [[ -s "$ready" ]] && break
    kill -0 "$server" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
    sleep 0.05
done
DISPLAY=:$(head -n1 "$ready")
export DISPLAY
"$@"

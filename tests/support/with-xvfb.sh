#!/usr/bin/env bash
# Runs a command in a fresh Xvfb. The display number is drawn at random from
# a range nobody uses by hand, and the server itself says when it is ready
# (-displayfd) or that the number was taken (it exits, and another is
# drawn): runs side by side never share a display, as with xvfb-run -a they can.
# The server never resets: a short-lived client (the accessibility bus
# launcher) leaving would otherwise drop everyone connecting at that moment.
#   usage: with-xvfb.sh COMMAND [ARGS...]
set -euo pipefail

ready=$(mktemp)
server=
trap '[[ -n "$server" ]] && { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; }; rm -f "$ready"' EXIT
for _ in $(seq 20); do
    display=$((200 + RANDOM % 800))
    : >"$ready"
    Xvfb ":$display" -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$ready" 2>/dev/null &
    server=$!
    while kill -0 "$server" 2>/dev/null && [[ ! -s "$ready" ]]; do
        sleep 0.05
    done
    if [[ -s "$ready" ]] && kill -0 "$server" 2>/dev/null; then
        break
    fi
    wait "$server" 2>/dev/null || true
    server=
done
if [[ -z "$server" ]]; then
    echo "Xvfb did not start" >&2
    exit 1
fi
DISPLAY=:$display
export DISPLAY
"$@"

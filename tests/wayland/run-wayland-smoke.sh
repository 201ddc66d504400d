#!/usr/bin/env bash
# Wayland smoke test: starts the program natively on a headless weston and
# checks, from the client's own protocol log, that its main window asks for
# the title 日付の変更 and the app id of its desktop entry and draws a frame.
# No input is sent; the program is stopped once the window is up.
#   usage: run-wayland-smoke.sh PROGRAM
# Exits 77 (skipped) when weston or Qt's Wayland plugin is not installed.
set -euo pipefail

program=$(realpath "$1")
title='日付の変更'
app_id=io.github.filedatechanger.FileDateChanger
# shellcheck source=SCRIPTDIR/../support/lib.sh
source "$(dirname "$(realpath "$0")")/../support/lib.sh"
skip_without weston
skip_unless "compgen -G '/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so'" \
    "Qt's Wayland platform plugin (qt6-wayland) is not installed"

# The compositor's socket lives in a private runtime directory.
make_work_dir
chmod 700 "$work"
weston_pid=
app_pid=
# shellcheck disable=SC2317  # runs on exit
stop_children() {
    [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null || true
    [[ -n "$weston_pid" ]] && kill "$weston_pid" 2>/dev/null || true
    wait 2>/dev/null || true
}
on_exit stop_children
# Says what the compositor and the program logged, unlike the shared fail.
fail() {
    echo "FAIL: $*" >&2
    echo "--- weston log (end)" >&2
    tail -n 20 "$work/weston.log" >&2 || true
    echo "--- program log (end)" >&2
    grep -v '^\[' "$work/app.log" 2>/dev/null | tail -n 20 >&2 || true
    exit 1
}

export XDG_RUNTIME_DIR=$work
unset DISPLAY WAYLAND_SOCKET
weston --backend=headless-backend.so --socket=wayland-smoke --idle-time=0 >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
    [[ -S "$work/wayland-smoke" ]] && break
    kill -0 "$weston_pid" 2>/dev/null || fail "weston exited"
    sleep 0.1
done
[[ -S "$work/wayland-smoke" ]] || fail "weston did not open its socket"

# WAYLAND_DEBUG=client logs every request the program sends: the title and
# app id are whatever it set itself, with no fallback to X11 (no DISPLAY).
(cd "$work" && WAYLAND_DISPLAY=wayland-smoke QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client \
    exec "$program" >"$work/app.out" 2>"$work/app.log") &
app_pid=$!

# Follows the log from the toplevel to its surface: the toplevel that got the
# title must also get the app id, and its surface a buffer after the
# compositor's first configure was acknowledged.
check_log() {
    awk -v title="$title" -v app_id="$app_id" '
        match($0, /get_xdg_surface\(new id xdg_surface@[0-9]+, wl_surface@[0-9]+\)/) {
            split(substr($0, RSTART, RLENGTH), f, /[@,)]/); surface_of[f[2]] = f[4]
        }
        match($0, /xdg_surface@[0-9]+\.get_toplevel\(new id xdg_toplevel@[0-9]+\)/) {
            split(substr($0, RSTART, RLENGTH), f, /[@.)]/); xdg_of[f[4]] = f[2]
        }
        index($0, ".set_title(\"" title "\")") && match($0, /xdg_toplevel@[0-9]+/) {
            top = substr($0, RSTART + 13, RLENGTH - 13); main_surface = surface_of[xdg_of[top]]
        }
        top != "" && index($0, "xdg_toplevel@" top ".set_app_id(\"" app_id "\")") { has_app_id = 1 }
        top != "" && index($0, "xdg_surface@" xdg_of[top] ".ack_configure(") { configured = 1 }
        configured && index($0, "wl_surface@" main_surface ".attach(wl_buffer@") { drawn = 1 }
        END { exit !(top != "" && has_app_id && drawn) }
    ' "$work/app.log"
}
for _ in $(seq 200); do
    check_log && break
    kill -0 "$app_pid" 2>/dev/null || fail "the program exited before its window was up"
    sleep 0.1
done
check_log || fail "no window titled $title with app id $app_id was drawn within 20 seconds"
kill -0 "$app_pid" 2>/dev/null || fail "the program exited"
grep -q 'wl_display@1.get_registry' "$work/app.log" || fail "the program did not speak Wayland"
echo "wayland: window \"$title\" with app id $app_id drawn natively on weston"

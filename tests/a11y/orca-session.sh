#!/bin/bash
# What Orca says: runs a program under Xvfb with a window manager (openbox)
# and Orca listening, plays keys, and prints every utterance of Orca's, each
# after the key that preceded it ("KEY: ..." and "SPEECH OUTPUT: ..." lines).
# Speech goes to speech-dispatcher's dummy module on a private socket:
# nothing is heard, everything is logged.
#   usage: orca-session.sh KEYFILE -- PROGRAM [ARGS...]
#   KEYFILE lines: "key <xdotool keys>", "type TEXT", "sleep SECONDS",
#   "sh COMMAND" (a shell command, e.g. to change a file meanwhile), "focus"
#   (give the program's window the keyboard again, should the window manager
#   have left it elsewhere when a dialog closed), "await TEXT" (wait, up to
#   30 s, until Orca has said something holding TEXT since the last key or
#   command: for what is said late, such as progress told every few seconds)
# Exits 77 with the reason when Orca or the window cannot start.
set -u
[[ ${IN_DBUS:-} == 1 ]] || exec dbus-run-session -- env IN_DBUS=1 "$0" "$@"
keys=$(realpath "$1")
shift 2
d=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; sleep 1; rm -rf "$d"' EXIT
mkdir -p "$d/home" "$d/run" "$d/sd" "$d/prefs/orca-scripts" "$d/prefs/app-settings" "$d/logs"
: >"$d/prefs/orca-scripts/__init__.py"
: >"$d/prefs/__init__.py"
: >"$d/prefs/orca-customizations.py"
cat >"$d/prefs/user-settings.conf" <<'JSON'
{"general": {"enableBraille": false, "enableBrailleMonitor": false, "enableSpeech": true, "speechServerFactory": "speechdispatcherfactory", "enableTutorialMessages": false, "firstStart": false, "orcaModifierKeys": ["Insert", "KP_Insert"]}, "keybindings": {}, "pronunciations": {}, "profiles": {"default": {"profile": ["Default", "default"]}}}
JSON
printf 'LogLevel 3\nLogDir "%s"\nAudioOutputMethod "libao"\nAddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\n' \
    "$d/logs" >"$d/sd/speechd.conf"
# Orca's debug file is block-buffered, and Orca refuses to start beside any
# other Orca of the machine: the log line-buffered, and only this session.
cat >"$d/orca-wrap.py" <<'PY'
import builtins, sys
_open = builtins.open
def line_buffered(file, mode='r', buffering=-1, *a, **k):
    if isinstance(file, str) and file.endswith('.orcadebug') and 'w' in mode: buffering = 1
    return _open(file, mode, buffering, *a, **k)
builtins.open = line_buffered
sys.argv[0] = '/usr/bin/orca'
ns = {'__name__': 'orca_launcher', '__file__': '/usr/bin/orca'}
exec(compile(_open('/usr/bin/orca').read(), '/usr/bin/orca', 'exec'), ns)
ns['otherOrcas'] = lambda: []
sys.exit(ns['main']())
PY
export HOME=$d/home XDG_RUNTIME_DIR=$d/run XDG_CONFIG_HOME=$d/home/.config XDG_CACHE_HOME=$d/home/.cache
export XDG_DATA_HOME=$d/home/.local/share GSETTINGS_BACKEND=memory SPEECHD_ADDRESS=unix_socket:$d/run/sd.sock
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
disp=$((500 + RANDOM % 400))
Xvfb :$disp -screen 0 1280x1024x24 -nolisten tcp -ac >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=:$disp
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)
speech-dispatcher -s -t 0 -C "$d/sd" -c unix_socket -S "$d/run/sd.sock" >/dev/null 2>&1 &
pids+=($!)
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
sleep 2
log=$d/debug.orcadebug
/usr/bin/python3 "$d/orca-wrap.py" -u "$d/prefs" --debug-file "$log" >/dev/null 2>&1 &
orca=$!
pids+=($orca)
for _ in $(seq 40); do
    grep -q 'Screen reader on' "$log" 2>/dev/null && break
    sleep 0.5
done
grep -q 'Screen reader on' "$log" 2>/dev/null || {
    echo "SKIP: Orca did not start here"
    exit 77
}
"$@" >/dev/null 2>&1 &
pids+=($!)
w=
for _ in $(seq 40); do
    w=$(xdotool search --onlyvisible --pid "${pids[-1]}" 2>/dev/null | tail -1)
    [[ -n $w ]] && break
    sleep 0.25
done
[[ -n $w ]] || {
    echo "FAIL: the program showed no window"
    exit 1
}
# What Orca said before the last mark is no answer to an await after it.
said_before=0
mark() {
    said_before=$(wc -l <"$log")
    printf '%s - KEY: %s\n' "$(date +%H:%M:%S.%6N)" "$*" >>"$d/marks"
}
xdotool windowfocus --sync "$w"
sleep 3
while read -r cmd arg; do
    case $cmd in
    key)
        mark "$arg"
        xdotool key $arg
        sleep 2.5
        ;;
    type)
        mark "type $arg"
        xdotool type "$arg"
        sleep 2.5
        ;;
    sleep) sleep "$arg" ;;
    await)
        heard=
        for _ in $(seq 300); do
            tail -n +$((said_before + 1)) "$log" | grep "SPEECH OUTPUT: " | grep -q -F "$arg" && heard=yes && break
            sleep 0.1
        done
        [[ -n $heard ]] || echo "await: Orca did not say 「$arg」 within 30 s"
        ;;
    focus)
        xdotool windowactivate --sync "$w" 2>/dev/null || xdotool windowfocus --sync "$w"
        sleep 1
        ;;
    sh)
        mark "sh $arg"
        bash -c "$arg"
        sleep 1
        ;;
    esac
done <"$keys"
sleep 2
kill -0 "$orca" 2>/dev/null || echo "ORCA DIED"
grep -hE "^[0-9:.]+ - (KEY|SPEECH OUTPUT): " "$log" "$d/marks" | sort | sed -E "s/^[0-9:.]+ - //; s/\\{'established'.*$//"
disown -a
kill "$orca"
xdotool key shift # Orca runs its signal handlers only on its next event
for _ in $(seq 50); do
    kill -0 "$orca" 2>/dev/null || break
    sleep 0.1
done
kill -9 "$orca" 2>/dev/null
exit 0

#!/usr/bin/env bash
# Runs a command while a temporary folder is mounted with sshfs over an SSH
# server of its own: listening on 127.0.0.1 only, on a free port, with a
# host key, a client key and a configuration made for this run and removed
# afterwards. The command sees SSHFS_SOURCE (the server's side) and
# SSHFS_MOUNT (the share). Exits with the command's status, or 77 ("skipped",
# reason on stderr) where the server or the mount cannot start.
#   usage: with-sshfs.sh -- COMMAND [ARGS...]
set -euo pipefail

if (($# < 2)) || [[ "$1" != "--" ]]; then
    echo "usage: $0 -- COMMAND [ARGS...]" >&2
    exit 2
fi
shift

skip() {
    echo "SKIP: no sshfs share here: $*" >&2
    exit 77
}
sshd=/usr/sbin/sshd
[[ -x "$sshd" ]] || skip "no SSH server (Debian: openssh-server)"
command -v sshfs >/dev/null || skip "sshfs is not installed (Debian: sshfs)"
command -v ssh-keygen >/dev/null || skip "ssh-keygen is missing (Debian: openssh-client)"
[[ -c /dev/fuse ]] || skip "no /dev/fuse"
if ((EUID != 0)) && ! command -v fusermount3 >/dev/null; then
    skip "fusermount3 is missing (Debian: fuse3), needed to mount as a normal user"
fi

work=$(mktemp -d)
server_pid=
mounted=
cleanup() {
    if [[ -n "$mounted" ]]; then
        fusermount3 -u "$work/mount" 2>/dev/null || umount -l "$work/mount" 2>/dev/null || true
    fi
    if [[ -n "$server_pid" ]]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/source" "$work/mount" "$work/keys"
chmod 700 "$work/keys"

ssh-keygen -q -t ed25519 -N '' -f "$work/keys/host" -C host >/dev/null
ssh-keygen -q -t ed25519 -N '' -f "$work/keys/client" -C client >/dev/null
cp "$work/keys/client.pub" "$work/keys/authorized_keys"
chmod 600 "$work/keys/authorized_keys"
port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
user=$(id -un)
cat >"$work/keys/sshd_config" <<CONFIG
ListenAddress 127.0.0.1
Port $port
HostKey $work/keys/host
PidFile $work/keys/sshd.pid
AuthorizedKeysFile $work/keys/authorized_keys
AllowUsers $user
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
UsePAM no
StrictModes no
X11Forwarding no
AllowTcpForwarding no
Subsystem sftp internal-sftp
CONFIG
# The server's privilege separation folder, which it insists on as root.
if ((EUID == 0)); then
    mkdir -p /run/sshd
    chmod 755 /run/sshd
fi
"$sshd" -t -f "$work/keys/sshd_config" 2>"$work/sshd.log" || skip "the SSH server refuses its configuration: $(cat "$work/sshd.log")"
"$sshd" -D -e -f "$work/keys/sshd_config" 2>>"$work/sshd.log" &
server_pid=$!

options=(
    -o "IdentityFile=$work/keys/client" -o IdentitiesOnly=yes -o BatchMode=yes
    -o StrictHostKeyChecking=no -o "UserKnownHostsFile=/dev/null" -o LogLevel=ERROR
    -o "port=$port"
)
for _ in $(seq 100); do
    if sshfs "${options[@]}" "$user@127.0.0.1:$work/source" "$work/mount" 2>"$work/sshfs.log"; then
        mounted=yes
        break
    fi
    kill -0 "$server_pid" 2>/dev/null || skip "the SSH server did not start: $(cat "$work/sshd.log")"
    sleep 0.1
done
[[ -n "$mounted" ]] || skip "sshfs could not mount: $(cat "$work/sshfs.log")"

status=0
SSHFS_SOURCE=$work/source SSHFS_MOUNT=$work/mount "$@" || status=$?
exit "$status"

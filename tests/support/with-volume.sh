#!/usr/bin/env bash
# Runs a command on a fresh volume of the kind photos live on, mounted with
# Debian's own driver from an image made in a temporary folder, then
# unmounts it and detaches its loop device, also when the command fails or
# this script is interrupted or killed. Exits with the command's status, or
# 77 ("skipped", reason printed) where that volume cannot be mounted here.
#   usage: with-volume.sh KIND -- COMMAND [ARGS...]
# KIND is one of
#   fat32     mkfs.vfat -F 32, mounted with fusefat (a memory card)
#   exfat     mkfs.exfat on a loop device, mounted with mount.exfat-fuse
#   ntfs      mkntfs, mounted with ntfs-3g (a Windows disk)
#   ext4-128  mkfs.ext4 -I 128 (inodes too small for sub-seconds and for
#             years past 2038), mounted on a loop device by the kernel
#   sshfs     a folder shared over SFTP (see with-sshfs.sh)
# The command sees
#   VOLUME_KIND        the kind
#   VOLUME_MOUNT       the mounted folder, where the program works
#   VOLUME_STORE       where the files really are: the mount, or for sshfs
#                      the server's own folder (a share's client caches and
#                      keeps no sub-seconds, so files are made and their
#                      times read on the server)
#   VOLUME_STEP_NS     the finest step of a modification time the volume
#                      keeps, in nanoseconds
#   VOLUME_KEEPS_ATIME 1 where an access time is kept apart from the
#                      modification time; 0 on FAT32, whose driver reads
#                      the modification time back as the access time
set -euo pipefail

self=$(realpath "$0")
here=$(dirname "$self")
usage() {
    echo "usage: $0 (fat32|exfat|ntfs|ext4-128|sshfs) -- COMMAND [ARGS...]" >&2
    exit 2
}
skip() {
    echo "SKIP: no $kind volume here: $*"
    exit 77
}

# What is left of a run (the mount, the loop device, the image): used by the
# EXIT trap and by the watchdog below. Never removes through a mount.
cleanup_work() {
    local work=$1 devices device
    [[ -d "$work" ]] || return 0
    if mountpoint -q "$work/mnt"; then
        umount "$work/mnt" 2>/dev/null || umount -l "$work/mnt" 2>/dev/null || true
    fi
    # A FUSE driver writes the image until it ends; the loop device is
    # detached once it has let go (or at its last close: losetup -d on a
    # busy device only marks it).
    if [[ -e "$work/volume.img" ]]; then
        for _ in $(seq 50); do
            devices=$(losetup -n -O NAME -j "$work/volume.img" 2>/dev/null) || break
            [[ -n "$devices" ]] || break
            for device in $devices; do
                losetup -d "$device" 2>/dev/null || true
            done
            sleep 0.1
        done
    fi
    if ! mountpoint -q "$work/mnt"; then
        rm -rf "$work"
    fi
}

# with-volume.sh --watch PID WORK: the watchdog. A test killed outright
# (ctest kills a test that runs over its time with SIGKILL, which no trap
# sees) would leave its volume mounted; this waits, detached from the test's
# process tree, for PID to end and cleans up whatever is left.
if [[ "${1:-}" == --watch ]]; then
    while kill -0 "$2" 2>/dev/null; do
        sleep 0.5
    done
    cleanup_work "$3"
    exit 0
fi

if (($# < 3)) || [[ "$2" != "--" ]]; then usage; fi
kind=$1
shift 2

if [[ "$kind" == sshfs ]]; then
    # The share brings its own server and clean-up.
    export VOLUME_KIND=sshfs VOLUME_STEP_NS=1000000000 VOLUME_KEEPS_ATIME=1
    # shellcheck disable=SC2016  # expanded by the inner shell
    exec "$here/with-sshfs.sh" -- bash -c \
        'VOLUME_MOUNT=$SSHFS_MOUNT VOLUME_STORE=$SSHFS_SOURCE exec "$@"' with-volume "$@"
fi

case "$kind" in
fat32) tools=(mkfs.vfat fusefat) step=2000000000 atime=0 fuse=1 loop=0 ;;
exfat) tools=(mkfs.exfat mount.exfat-fuse losetup) step=1000000000 atime=1 fuse=1 loop=1 ;;
ntfs) tools=(mkntfs ntfs-3g) step=100 atime=1 fuse=1 loop=0 ;;
ext4-128) tools=(mkfs.ext4 losetup) step=1000000000 atime=1 fuse=0 loop=1 ;;
*) usage ;;
esac
((EUID == 0)) || skip "mounting an image needs root"
for tool in "${tools[@]}" mountpoint umount; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (see scripts/install-deps.sh)"
done
if ((fuse)) && [[ ! -c /dev/fuse ]]; then
    skip "no /dev/fuse"
fi
if ((loop)) && [[ ! -e /dev/loop-control ]]; then
    skip "no loop devices (/dev/loop-control is missing)"
fi

work=$(realpath "$(mktemp -d)")
mnt=$work/mnt
image=$work/volume.img
command_pid=
# shellcheck disable=SC2317  # runs as the EXIT trap
cleanup() {
    local status=$?
    trap - EXIT INT TERM HUP
    if [[ -n "$command_pid" ]] && kill -0 "$command_pid" 2>/dev/null; then
        kill -TERM "$command_pid" 2>/dev/null || true
        wait "$command_pid" 2>/dev/null || true
    fi
    cd /
    cleanup_work "$work"
    if mountpoint -q "$mnt"; then
        echo "$0: could not unmount $mnt" >&2
        ((status != 0)) || status=1
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
# Started twice removed, so that it is nobody's child here; its output goes
# nowhere, so that nobody waits for it to close.
(cd / && setsid "$self" --watch $$ "$work" </dev/null >/dev/null 2>&1 &)

mkdir "$mnt"
# Sparse: the image takes only what is written.
truncate -s 64M "$image"
log=$work/driver.log
case "$kind" in
fat32)
    mkfs.vfat -F 32 "$image" >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
    # fusefat writes times as UTC and reads them back as local time: in UTC
    # both agree, whatever zone the program runs in.
    TZ=UTC fusefat -o rw+ "$image" "$mnt" >>"$log" 2>&1 || skip "fusefat could not mount: $(tail -n 3 "$log")"
    ;;
exfat)
    mkfs.exfat "$image" >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
    device=$(losetup -f --show "$image" 2>>"$log") || skip "no free loop device: $(cat "$log")"
    mount.exfat-fuse "$device" "$mnt" >>"$log" 2>&1 || skip "mount.exfat-fuse could not mount: $(cat "$log")"
    ;;
ntfs)
    mkntfs -F -Q "$image" >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
    ntfs-3g "$image" "$mnt" >>"$log" 2>&1 || skip "ntfs-3g could not mount: $(cat "$log")"
    ;;
ext4-128)
    # mkfs warns that such inodes end in 2038: that is why it is here.
    mkfs.ext4 -q -F -I 128 "$image" >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
    mount -o loop "$image" "$mnt" >>"$log" 2>&1 || skip "a loop device cannot be mounted: $(cat "$log")"
    ;;
esac
# The FUSE drivers go to the background once mounted; wait for it all the same.
for _ in $(seq 100); do
    mountpoint -q "$mnt" && break
    sleep 0.05
done
if ! mountpoint -q "$mnt"; then
    cat "$log" >&2
    echo "$0: $mnt was not mounted within 5 s" >&2
    exit 1
fi

export VOLUME_KIND=$kind VOLUME_MOUNT=$mnt VOLUME_STORE=$mnt VOLUME_STEP_NS=$step VOLUME_KEEPS_ATIME=$atime
# In the background so that a signal to this script is handled at once.
"$@" <&0 &
command_pid=$!
status=0
wait "$command_pid" || status=$?
command_pid=
exit "$status"

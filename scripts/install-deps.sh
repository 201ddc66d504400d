#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12, skipping
# apt entirely when everything is already there.
#   FDC_WITH_PACKAGING=1  also what scripts/check-package.sh needs
#   FDC_WITH_WAYLAND=1    also weston and Qt's Wayland plugin, for
#                         tests/wayland/run-wayland-smoke.sh
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    libgtest-dev
    libexiv2-dev libavformat-dev libheif-dev
    libimage-exiftool-perl ffmpeg libheif-examples exiv2
    qt6-base-dev qt6-svg-dev libqt6svg6 qt6-translations-l10n
    fonts-ipafont-gothic tzdata
    xvfb xauth xdotool x11-utils libx11-dev
    dbus dbus-daemon dbus-bin at-spi2-core python3-pyatspi
    orca speech-dispatcher openbox
    clang libclang-rt-14-dev clang-format
    python3-fusepy
    sshfs openssh-server
    fusefat exfat-fuse exfatprogs dosfstools ntfs-3g
)
# exiftool, ffmpeg and heif-enc make the photos and videos the capture time
# tests read; the exiv2 command is the benchmark's reference.
# sshfs brings fuse3, which replaces fuse (libfuse2's fusermount): root mounts
# the FUSE tests' share without it, others skip those tests. The SSH server is
# only there for the sshfs test, which starts its own on 127.0.0.1; the
# package's own service is not started here.
# fusefat, exfat-fuse, exfatprogs, dosfstools and ntfs-3g make and mount the
# FAT32, exFAT and NTFS images of the volume tests (memory cards, phones'
# exports and Windows disks keep times coarser than ext4 does).
if [[ "${FDC_WITH_PACKAGING:-0}" == 1 ]]; then
    packages+=(dpkg-dev debhelper lintian devscripts man-db desktop-file-utils appstream file weston)
fi
if [[ "${FDC_WITH_WAYLAND:-0}" == 1 ]]; then
    packages+=(weston qt6-wayland)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if ((${#missing[@]} == 0)); then
    exit 0
fi

sudo=()
if ((EUID != 0)); then
    sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
# No service starts from a package installed here (openssh-server's would
# listen on every address); policy-rc.d is Debian's switch for that.
policy=/usr/sbin/policy-rc.d
own_policy=
if [[ ! -e "$policy" ]]; then
    printf '#!/bin/sh\nexit 101\n' | "${sudo[@]}" tee "$policy" >/dev/null
    "${sudo[@]}" chmod 755 "$policy"
    own_policy=yes
fi
status=0
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" || status=$?
if [[ -n "$own_policy" ]]; then
    "${sudo[@]}" rm -f "$policy"
fi
exit "$status"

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
    qt6-base-dev qt6-svg-dev libqt6svg6 qt6-translations-l10n
    fonts-ipafont-gothic tzdata
    xvfb xauth xdotool x11-utils libx11-dev
    dbus dbus-daemon dbus-bin at-spi2-core python3-pyatspi
    clang libclang-rt-14-dev clang-format
    python3-fusepy
)
# fusermount for libfuse2 (the FUSE tests' share, when not mounted as root).
# fuse3 declares it breaks fuse, and installing fuse would remove fuse3 and
# what depends on it; root mounts without fusermount, others skip those tests.
if ! dpkg-query -W -f='${Status}' fuse3 2>/dev/null | grep -q "install ok installed"; then
    packages+=(fuse)
fi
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
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12, skipping
# apt entirely when everything is already there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    libgtest-dev
    qt6-base-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins
    fonts-ipafont-gothic tzdata
    xvfb xauth xdotool libx11-dev
    dbus at-spi2-core python3-pyatspi
    clang libclang-rt-14-dev clang-format
)
if [[ "${FDC_WITH_PACKAGING:-0}" == 1 ]]; then
    packages+=(desktop-file-utils appstream dpkg-dev file)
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

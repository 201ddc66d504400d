#!/usr/bin/env bash
# Builds the Debian package the project's one way (dpkg-buildpackage from
# debian/), checks it with lintian --pedantic (no error, no warning), installs
# it with apt, checks the hardening of the installed program, its manual
# pages, desktop entry, icons and AppStream data, starts it under Xvfb and on
# a headless Wayland compositor, then purges it and checks nothing is left.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

sudo=()
if ((EUID != 0)); then
    sudo=(sudo)
fi
apt_get() { DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -y -qq "$@"; }

FDC_WITH_PACKAGING=1 scripts/install-deps.sh
# What debian/control says the build needs.
apt_get build-dep ./ >/dev/null

# The upstream version in debian/changelog is the project's version.
project_version=$(sed -n 's/^ *VERSION \([0-9][0-9.]*\)$/\1/p' CMakeLists.txt | head -n1)
package_version=$(dpkg-parsechangelog -SVersion)
if [[ "${package_version%-*}" != "$project_version" ]]; then
    echo "debian/changelog has $package_version, CMakeLists.txt $project_version" >&2
    exit 1
fi

# dpkg-buildpackage writes next to the source tree: build a copy of the tree
# in a temporary directory, so the packages land there.
# shellcheck source=SCRIPTDIR/../tests/support/lib.sh
source tests/support/lib.sh
make_work_dir
mkdir "$work/src"
tar -C "$root" --exclude=./.git --exclude=./build --exclude=./.cache --exclude='./obj-*' -cf - . |
    tar -C "$work/src" -xf -
echo "Building the package in $work"
if ! (cd "$work/src" && dpkg-buildpackage -us -uc -b -j"$(nproc)" >"$work/build.log" 2>&1); then
    tail -n 40 "$work/build.log" >&2
    echo "dpkg-buildpackage failed" >&2
    exit 1
fi
changes=$(ls "$work"/file-date-changer_*.changes)
deb=$(ls "$work"/file-date-changer_*.deb)
ls "$work"/file-date-changer-dbgsym_*.deb >/dev/null
echo "Built: $(cd "$work" && ls ./*.deb | tr '\n' ' ')"
dpkg-deb --field "$deb" Depends Recommends

# lintian over everything built; informational and pedantic tags are shown
# too, errors and warnings fail the check. Overridden tags (each with its
# reason in debian/*.lintian-overrides) are listed by a second run, since
# lintian counts shown overrides towards --fail-on.
lintian_status=0
lintian --pedantic --display-info --fail-on error,warning "$changes" >"$work/lintian.log" 2>&1 ||
    lintian_status=$?
lintian --pedantic --show-overrides "$changes" 2>/dev/null | grep '^O: ' >"$work/overrides.log" || true
grep -v 'running with root privileges' "$work/lintian.log" || true
cat "$work/overrides.log"
echo "lintian --pedantic: $(grep -c '^E: ' "$work/lintian.log" || true) errors," \
    "$(grep -c '^W: ' "$work/lintian.log" || true) warnings," \
    "$(grep -c '^[IPX]: ' "$work/lintian.log" || true) other tags," \
    "$(grep -c . "$work/overrides.log" || true) overridden"
if ((lintian_status != 0)); then
    echo "lintian failed" >&2
    exit 1
fi

# Recommends too (qt6-wayland), whatever apt is configured to do.
apt_get install --install-recommends "$deb"
dpkg -L file-date-changer >"$work/files"

# Every hardening feature that Debian 12 builds can have. Control flow
# protection cannot be had there: the C library's start files carry no
# IBT/SHSTK property, so no program linked against them does.
hardening-check /usr/bin/file-date-changer || true
hardening-check --nocfprotection --quiet /usr/bin/file-date-changer
# The media module: in the program's private folder, hardened too, and the
# only one to link the photo and video libraries, which the package still
# depends on (dh_shlibdeps finds them in the module).
module=$(grep '/file-date-changer/file-date-changer-media\.so$' "$work/files")
hardening-check --nocfprotection --quiet "$module"
echo "hardening-check: passes (control flow protection aside), program and $module"
if readelf -d /usr/bin/file-date-changer | grep -E 'NEEDED.*(exiv2|heif|avformat|avcodec|avutil)'; then
    echo "the program links a media library itself" >&2
    exit 1
fi
readelf -d "$module" | grep -q 'NEEDED.*libexiv2'
# The program looks for it by its path from the program's own folder.
from_program=$(strings /usr/bin/file-date-changer |
    awk '/\/file-date-changer\/file-date-changer-media\.so$/ && !found { print; found = 1 }')
[[ "$(realpath "/usr/bin/$from_program")" == "$(realpath "$module")" ]] ||
    { echo "the program looks for its media module at /usr/bin/$from_program, not $module" >&2; exit 1; }
for library in libexiv2 libheif libavformat; do
    dpkg-deb --field "$deb" Depends | grep -q "$library"
done

id=io.github.filedatechanger.FileDateChanger
man -w file-date-changer
LC_ALL=C.UTF-8 man -w -L ja file-date-changer | grep -q '/ja/man1/file-date-changer\.1'
desktop-file-validate "/usr/share/applications/$id.desktop"
appstreamcli validate --no-net "/usr/share/metainfo/$id.metainfo.xml"
for size in 16 32 48 64 128 256; do
    test -s "/usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
done
test -s "/usr/share/icons/hicolor/scalable/apps/$id.svg"

cat >"$work/start-check.sh" <<'CHECK'
#!/usr/bin/env bash
set -euo pipefail
cd /
/usr/bin/file-date-changer &
app=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^日付の変更$' | head -n1)
# 閉じる is the sixth stop of the tab chain; the program must end with status 0.
xdotool windowfocus --sync "$window"
xdotool key --delay 80 Tab Tab Tab Tab Tab Return
for _ in $(seq 50); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$app" 2>/dev/null; then
    kill "$app"
    echo "the installed program did not close" >&2
    exit 1
fi
wait "$app"
CHECK
chmod +x "$work/start-check.sh"
with_x "$work/start-check.sh"
echo "installed program: started and closed under X11"
# qt6-wayland comes with the package as a recommendation.
tests/wayland/run-wayland-smoke.sh /usr/bin/file-date-changer

apt_get remove --purge file-date-changer
if dpkg-query -W -f='${Status}\n' file-date-changer 2>/dev/null | grep -qv '^unknown ok not-installed$'; then
    echo "file-date-changer is still known to dpkg after the purge" >&2
    exit 1
fi
# Every file the package had is gone; a folder may stay only while another
# package owns it.
left=0
while read -r path; do
    if [[ -d "$path" && ! -L "$path" ]]; then
        [[ "$path" == /. ]] || dpkg -S "$path" >/dev/null 2>&1 || { echo "left behind: $path/" >&2; left=1; }
    elif [[ -e "$path" || -L "$path" ]]; then
        echo "left behind: $path" >&2
        left=1
    fi
done <"$work/files"
((left == 0))
echo "package: built, lintian-clean, hardened, installed, started on X11 and Wayland, purged without a trace"

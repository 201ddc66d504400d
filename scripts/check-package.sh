#!/usr/bin/env bash
# Builds the Debian package, validates its desktop entry and AppStream data,
# installs it with apt and starts the installed program under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."

FDC_WITH_PACKAGING=1 scripts/install-deps.sh
cmake --preset package
cmake --build --preset package
rm -f build/package/*.deb
cpack --preset package
deb=$(ls build/package/*.deb)
echo "Built $deb"
dpkg-deb --field "$deb" Depends

sudo=()
if ((EUID != 0)); then
    sudo=(sudo)
fi
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "./$deb"

id=io.github.filedatechanger.FileDateChanger
desktop-file-validate "/usr/share/applications/$id.desktop"
appstreamcli validate --no-net "/usr/share/metainfo/$id.metainfo.xml"
for size in 16 32 48 64 128 256; do
    test -s "/usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
done
test -s "/usr/share/icons/hicolor/scalable/apps/$id.svg"

cat >/tmp/fdc-start-check.sh <<'CHECK'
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
chmod +x /tmp/fdc-start-check.sh
xvfb-run -a -s "-screen 0 1024x768x24" /tmp/fdc-start-check.sh
echo "package: built, valid, installed and started"

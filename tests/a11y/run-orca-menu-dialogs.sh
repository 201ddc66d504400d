#!/usr/bin/env bash
# What a blind user hears of the file list's menu, 日時をずらす and
# 日付の確認, through Orca itself, keys only: Tab into the list and Enter acts on
# the row read; Shift+F10 reads its first entry, and 元に戻す, unavailable,
# with its key; 日時をずらす tells the direction as it opens and names each
# field, Shift+Tab lands on the chosen direction and Down turns it round, so
# that "Shift+Tab, Down, Tab, 9, Enter" moves the files back nine hours;
# 日付の確認 reads its first row with each column named, whether OK can be
# pressed, the sort order and the filter; then an OK on the date dialog as
# it opened for one file changes nothing, says so, and Ctrl+Z still takes
# the shift back.
# Exits 77 (skipped, with the reason) where Orca cannot run.
#   usage: run-orca-menu-dialogs.sh PROGRAM
set -euo pipefail

program=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
# shellcheck source=SCRIPTDIR/../support/lib.sh
source "$here/../support/lib.sh"
skip_without_orca
make_work_dir
mkdir -p "$work/files"
TZ=UTC touch -d "2001-02-13 04:05:06" "$work/files/a.txt" "$work/files/b.txt"
TZ=UTC touch -d "2003-02-03 04:05:06" "$work/files/IMG_20240203_123456.jpg"
cat >"$work/keys" <<KEYS
key Tab
key Tab
key Tab
key Return
key Escape
focus
key shift+F10
key Up
key Escape
key ctrl+a
key shift+F10
key s
key Tab
key shift+Tab
key shift+Tab
key Down
key Tab
type 9
key Return
key Tab
key Down
key Tab
key space
key shift+Tab
key shift+Tab
key Return
focus
sh stat -c '%n %Y' a.txt b.txt IMG_20240203_123456.jpg >"$work/after-shift"
key Down
key Up
key Return
key Return
focus
key ctrl+z
sh stat -c '%n %Y' a.txt b.txt IMG_20240203_123456.jpg >"$work/after-undo"
KEYS

cd "$work/files"
status=0
TZ=UTC "$here/orca-session.sh" "$work/keys" -- "$program" >"$work/spoken" 2>&1 || status=$?
cat "$work/spoken"
((status == 77)) && exit 77
((status == 0)) || fail "the Orca session failed ($status)"
grep -q 'SPEECH OUTPUT' "$work/spoken" || fail "Orca said nothing"

said() { grep -q -F "SPEECH OUTPUT: '$1" "$work/spoken" || fail "Orca never said 「$1」"; }
# The lines Orca said after the n-th press of a key, up to the next key.
after() { awk -v key="KEY: $1" -v n="${2:-1}" '$0 == key { seen++; next } /^KEY: / { if (seen == n) exit } seen == n' "$work/spoken"; }
said_after() { after "$1" "$2" | grep -q -F "$3" || fail "after $1 (${2}.) Orca did not say 「$3」"; }

# The list: the row read as the focus arrives is the one Enter acts on.
said "a.txt 2001/02/13 04:05:06"
said_after Return 1 "日付の設定 dialog"
# The menu: its first entry as it opens, an unavailable one reached and read so, with its key.
said_after shift+F10 1 "日付の変更(C)…"
said_after Up 1 "元に戻す(U)	Ctrl+Z grayed"
# 日時をずらす: the direction as it opens, every field by its name.
said_after s 1 "日時をずらす dialog"
said_after s 1 "ずらす向き: 進める"
said_after Tab 4 "分 text"
said_after shift+Tab 1 "時間 text"
said_after shift+Tab 2 "進める"
said_after Down 1 "戻す"
said_after Tab 5 "ずらす向き: 戻す"
# 日付の確認: its first row, each time named, and whether OK can be pressed.
said_after Return 2 "日付の確認 dialog"
said_after Return 2 "現在の日時 2001/02/13 04:05:06"
said_after Return 2 "新しい日時 2001/02/12 19:05:06"
said_after Return 2 "取得元 ずらし"
said_after Return 2 "OK で変更できます。"  # said as the reading ends, and with the window's name
said_after Tab 6 "並べ替え"
said_after Down 2 "名前"
said_after space 1 "checked"
said_after shift+Tab 4 "変更するファイル"
said_after Return 3 "3 個のファイルの日付を変更しました。"
# Nine hours back, every file.
grep -q -F "a.txt $(TZ=UTC date -d '2001-02-12 19:05:06' +%s)" "$work/after-shift" ||
    fail "a.txt did not move nine hours back: $(cat "$work/after-shift")"
grep -q -F "IMG_20240203_123456.jpg $(TZ=UTC date -d '2003-02-02 19:05:06' +%s)" "$work/after-shift" ||
    fail "the photo did not move nine hours back: $(cat "$work/after-shift")"
# An OK on the dialog as it opened: nothing changed, and Ctrl+Z takes the shift back.
said_after Return 5 "日付は変わりませんでした。"
said_after ctrl+z 1 "3 個のファイルを元に戻しました。"
grep -q -F "a.txt $(TZ=UTC date -d '2001-02-13 04:05:06' +%s)" "$work/after-undo" ||
    fail "Ctrl+Z did not take the shift back: $(cat "$work/after-undo")"
echo "PASS"

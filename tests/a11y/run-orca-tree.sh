#!/usr/bin/env bash
# What a blind user hears of the folder tree's menu and of a tree's 日付の確認,
# through Orca itself, keys only. The folder is a share that stops answering
# where the test says (loopfs.py's holds), so that the reading lasts until
# its progress has been told: Tab onto the folder, Shift+F10 reads the
# menu's first entry and Down the next; Enter opens 日付の確認, which tells
# how far the walk has got while a folder holds it, then how many files are
# read while a file holds them, and once complete the tree's counts, with
# the folder that could not be read, and whether OK can be pressed; the
# first row is read by its path below the folder with each column named,
# the last (Ctrl+End) as that folder with its reason. Esc closes it, and
# the Menu key opens the menu again, where 元に戻す is read as unavailable,
# with its key. Then the same preview, OK, and 元に戻す from the menu, now
# available: each says how many folders and files it changed.
# Exits 77 (skipped, with the reason) where Orca or FUSE cannot run.
#   usage: run-orca-tree.sh PROGRAM
set -euo pipefail

program=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
# shellcheck source=SCRIPTDIR/../support/lib.sh
source "$here/../support/lib.sh"
skip_without_orca
make_work_dir
# photos/a, photos/b and photos/b/c, each with eight photos named by the
# time they were taken; photos itself has none, so that the first row is
# one below it. photos/z cannot be read while the preview walks.
mkdir -p "$work/source/z"
for folder in a b b/c; do
    mkdir -p "$work/source/$folder"
    for i in 0 1 2 3 4 5 6 7; do
        : >"$work/source/$folder/IMG_20240203_12345$i.jpg"
    done
done
TZ=UTC find "$work/source" -type f -exec touch -d "2001-02-13 04:05:06" {} +

# The walk is held at b/c until its progress has been told, then the
# reading at b/c's files until its progress has been told, then nothing.
cat >"$work/keys" <<'KEYS'
key Tab
key shift+F10
key Down
sh printf 'fail opendir /z\nopendir /b/c\n' >"$LOOPFS_HOLD_RULES"
key Return
sh timeout 20 bash -c 'until grep -qx "opendir /b/c" "$LOOPFS_HOLD_RULES.held"; do sleep 0.1; done'
await notification フォルダを探しています… 4 個のフォルダ、16 個のファイル
sh printf 'fail opendir /z\nopen /b/c/*\n' >"$LOOPFS_HOLD_RULES.next" && mv "$LOOPFS_HOLD_RULES.next" "$LOOPFS_HOLD_RULES"
sh timeout 20 bash -c 'until grep -q "^open /b/c/" "$LOOPFS_HOLD_RULES.held"; do sleep 0.1; done'
await notification 読み込んでいます… 16 / 24
sh : >"$LOOPFS_HOLD_RULES"
await OK で変更できます
key ctrl+End
key Escape
key Menu
key Up
key Escape
key Menu
key Down
key Return
await OK で変更できます
key Return
sh stat -c '%n %Y' a/*.jpg b/c/*.jpg >"$WORK/after-change"
key Menu
key Up
key Return
sh stat -c '%n %Y' a/*.jpg b/c/*.jpg >"$WORK/after-undo"
KEYS

status=0
# The program starts in the mount, the folder it lists first.
# shellcheck disable=SC2016  # expanded by the inner shell
WORK=$work TZ=UTC "$support/with-loopfs.sh" --hold "$work/source" "$work/photos" -- \
    bash -c 'cd "$LOOPFS_MOUNT" && exec "$0" "$@"' "$here/orca-session.sh" "$work/keys" -- "$program" \
    >"$work/spoken" 2>&1 || status=$?
cat "$work/spoken"
((status == 77)) && exit 77
((status == 0)) || fail "the Orca session failed ($status)"
grep -q 'SPEECH OUTPUT' "$work/spoken" || fail "Orca said nothing"

# The lines Orca said after the n-th press of a key (or the n-th command),
# up to the next one.
after() { awk -v key="KEY: $1" -v n="${2:-1}" '$0 == key { seen++; next } /^KEY: / { if (seen == n) exit } seen == n' "$work/spoken"; }
said_after() { after "$1" "$2" | grep -q -F "$3" || fail "after $1 (${2}.) Orca did not say 「$3」"; }
# The lines said from the first press of a key to the first of another.
between() { awk -v from="KEY: $1" -v to="KEY: $2" '$0 == from { on = 1; next } $0 == to { exit } on' "$work/spoken"; }
said_between() { between "$1" "$2" | grep -q -F "$3" || fail "between $1 and $2 Orca did not say 「$3」"; }

# The tree: the folder the menu acts on.
said_after Tab 1 "photos expanded"
# The menu: its first entry as it opens, the next one with Down.
said_after shift+F10 1 "このフォルダ以下を撮影日時に合わせる(E)"
said_after Down 1 "このフォルダ以下をファイル名の日時に合わせる(N)"
# 日付の確認: the walk's progress told while b/c is held (photos, a, b and
# z read, their sixteen photos found), the reading's while b/c's photos
# are (a's and b's read, of 25 rows with z's).
said_after Return 1 "日付の確認 dialog"
said_between Return ctrl+End "notification フォルダを探しています… 4 個のフォルダ、16 個のファイル"
said_between Return ctrl+End "notification 読み込んでいます… 16 / 24"
# Once complete: the tree's counts, the folder left out, and whether OK can
# be pressed, at once.
said_between Return ctrl+End "3 個のフォルダ：24 個のファイルを変更します。含めないフォルダが 1 個あります。OK で変更できます。"
# The first row, by its path below the folder, each time named.
said_between Return Escape "SPEECH OUTPUT: 'a/IMG_20240203_123450.jpg"
said_between Return Escape "現在の日時 2001/02/13 04:05:06"
said_between Return Escape "新しい日時 2024/02/03 12:34:50"
said_between Return Escape "取得元 ファイル名"
# Ctrl+End, the last row: the folder left out, with the reason.
said_after ctrl+End 1 "SPEECH OUTPUT: 'z/"
said_after ctrl+End 1 "取得元 このフォルダは読み込めません"
# Esc: back in the main window, on the folder tree.
said_after Escape 1 "日付の変更 frame"
said_after Escape 1 "photos expanded"
# The Menu key opens the same menu; 元に戻す is there, unavailable, with its key.
said_after Menu 1 "このフォルダ以下を撮影日時に合わせる(E)"
said_after Up 1 "元に戻す(U)	Ctrl+Z grayed"
# Again, read at once this time, and OK: how many folders and files
# changed, each to the time in its name.
said_after Return 2 "日付の確認 dialog 3 個のフォルダ：24 個のファイルを変更します。OK で変更できます。"
said_after Return 3 "3 個のフォルダで、24 個のファイルの日付を変更しました。"
for file in a/IMG_20240203_123450.jpg b/c/IMG_20240203_123457.jpg; do
    expected=$(TZ=UTC date -d "2024-02-03 12:34:5${file: -5:1}" +%s)
    grep -q -x -F "$file $expected" "$work/after-change" || fail "$file did not get the time in its name: $(cat "$work/after-change")"
done
# 元に戻す is now available, read so, and takes the whole tree back.
said_after Up 2 "元に戻す(U)	Ctrl+Z.'"
said_after Return 4 "3 個のフォルダで、24 個のファイルを元に戻しました。"
old=$(TZ=UTC date -d "2001-02-13 04:05:06" +%s)
[[ $(awk '{ print $2 }' "$work/after-undo" | sort -u) == "$old" ]] ||
    fail "元に戻す did not take every file back: $(cat "$work/after-undo")"
[[ $(wc -l <"$work/after-undo") == 16 ]] || fail "not every file was looked at after 元に戻す"
echo "PASS"

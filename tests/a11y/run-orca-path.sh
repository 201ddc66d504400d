#!/usr/bin/env bash
# What a blind user hears on the usual path, through Orca itself: on three
# files, Tab into the file list, Ctrl+A, Enter (the date dialog), Enter (OK),
# Ctrl+Z, Ctrl+Z; then a change that fails at c.txt (removed meanwhile), and
# back to the drive list and Down. Orca must say the selection count, the
# year whole, how the change and the restore ended and that nothing is left,
# each once; the error box and then where the change stopped; and the drive
# now shown.
# Exits 77 (skipped, with the reason) where Orca cannot run.
#   usage: run-orca-path.sh PROGRAM
set -euo pipefail

program=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
# shellcheck source=SCRIPTDIR/../support/lib.sh
source "$here/../support/lib.sh"
skip_without_orca
make_work_dir
mkdir -p "$work/files"
touch -d "2001-02-03 04:05:06" "$work/files/a.txt" "$work/files/b.txt" "$work/files/c.txt"
cat >"$work/keys" <<'KEYS'
key Tab
key Tab
key Tab
key ctrl+a
key Return
key Return
sleep 2
focus
key ctrl+z
sleep 2
key ctrl+z
key Return
sh rm -f c.txt
key Return
key Return
key shift+Tab
key shift+Tab
key shift+Tab
key Down
KEYS

year=$(date +%Y)
cd "$work/files"
status=0
"$here/orca-session.sh" "$work/keys" -- "$program" >"$work/spoken" 2>&1 || status=$?
cat "$work/spoken"
((status == 77)) && exit 77
((status == 0)) || fail "the Orca session failed ($status)"
grep -q 'SPEECH OUTPUT' "$work/spoken" || fail "Orca said nothing"

# Orca ends a text without a full stop with one of its own.
spoken() { grep -c -F -e "SPEECH OUTPUT: '$1'" -e "SPEECH OUTPUT: '$1.'" "$work/spoken" || true; }
once() {
    local count
    count=$(spoken "$1")
    ((count == 1)) || fail "Orca said 「$1」 $count times, not once"
}
once "3 個のファイルを選択"
once "3 個のファイルの日付を変更しました。"
once "3 個のファイルを元に戻しました。"
once "元に戻す変更はありません。"
# The year field read whole, not a character short.
grep -q -E "SPEECH OUTPUT: '$year selected" "$work/spoken" || fail "the year $year was not read whole"
# The header of the dialog, as the year field's description.
grep -q -F "これは現在の日付と時間です。" "$work/spoken" || fail "the date dialog's header was not read"
# The focus arriving in the file list reads its current row.
grep -q -F "SPEECH OUTPUT: 'a.txt 2001/02/03 04:05:06." "$work/spoken" || fail "the file list's current row was not read"
# Down on the closed drive list: the drive it now shows (the session's home).
grep -A3 -F "KEY: Down" "$work/spoken" | grep -q -F "SPEECH OUTPUT: 'ホーム (" ||
    fail "Down on the drive list did not say the drive now shown"
# The error box first, then how far the change got, once.
once "3 個中 2 個のファイルを変更し、「c.txt」で止まりました。"
error_line=$(grep -n -F "c.txtがｵｰﾌﾟﾝできません。" "$work/spoken" | head -n1 | cut -d: -f1)
stop_line=$(grep -n -F "で止まりました。" "$work/spoken" | head -n1 | cut -d: -f1)
[[ -n $error_line ]] || fail "the error box was not read"
((stop_line > error_line)) || fail "where the change stopped was said before the error box"
echo "PASS"

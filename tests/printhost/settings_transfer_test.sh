#!/usr/bin/env bash
# printhost settings export|import|default end to end on a fresh root, as a
# set-up tool uses uiproc's exports: a file exported from one printer,
# changed in one setting and imported into another exports again with that
# line alone different, and the user's settings show it with the import
# waiting for the next document page; an ordinary user's import changes only
# that user's lists and settings, and the default data needs an
# administrator.
set -euo pipefail
printhost=$1
source "$(dirname "$0")/fresh_root.sh"
fresh_root
"$printhost" add-printer P1 >/dev/null
"$printhost" add-printer P2 >/dev/null
# Both printers start with an empty shared watermark list (adding a printer
# seeds the model's watermarks; an empty stored list stays empty).
"$printhost" data set P1 "WMInfoCnt=dword:0"
"$printhost" data set P2 "WMInfoCnt=dword:0"

"$printhost" settings export P1 "$tmp/p1.txt"
sed 's/^nCopies=1\r$/nCopies=3\r/' "$tmp/p1.txt" >"$tmp/changed.txt"
"$printhost" settings import P2 "$tmp/changed.txt"
"$printhost" settings export P2 "$tmp/p2.txt"
diff "$tmp/p1.txt" "$tmp/p2.txt" | grep '^[<>]' >"$tmp/diff" || true
printf '< nCopies=1\r\n> nCopies=3\r\n' | diff - "$tmp/diff"
"$printhost" settings show P2 >"$tmp/show"
grep -qx 'nCopies = 3' "$tmp/show"
grep -qx 'dwImportPending = 1' "$tmp/show"

# An ordinary user's file: other copies, device options, own and shared
# watermarks.
"$printhost" user bob --no-admin >/dev/null
# Its watermark position names its own mark after the shared one; the
# printer keeps no shared mark, so the position moves to the list's start.
perl -0pe 's/nCopies=1\r\n/nCopies=5\r\n/; s/Option1=1\r\n/Option1=0\r\n/; s/wWmkListPos=0\r\n/wWmkListPos=1\r\n/;
  s/(\[Watermark_Private\]\r\n)WMInfoCnt=0/$1WMInfoCnt=1\r\nWMInfo1.szKey="B1"/;
  s/(\[Watermark_Public\]\r\n)WMInfoCnt=0/$1WMInfoCnt=1\r\nWMInfo1.szKey="S1"/' "$tmp/p1.txt" >"$tmp/bob.txt"
printer_key='HKLM\System\CurrentControlSet\Control\Print\Printers\P2'
"$printhost" reg list "$printer_key" >"$tmp/printer.before"
"$printhost" data list P2 >"$tmp/data.before"
"$printhost" --user bob settings import P2 "$tmp/bob.txt"
"$printhost" reg list "$printer_key" | diff "$tmp/printer.before" -
"$printhost" data list P2 | diff "$tmp/data.before" -
"$printhost" --user bob settings show P2 >"$tmp/show.bob"
grep -qx 'nCopies = 5' "$tmp/show.bob"
grep -qx 'wWmkListPos = 0' "$tmp/show.bob"
"$printhost" settings show P2 >"$tmp/show"
grep -qx 'nCopies = 3' "$tmp/show"
"$printhost" --user bob settings export P2 "$tmp/bob.out"
grep -q '^WMInfo1.szKey="B1"' "$tmp/bob.out"
grep -q '^WMInfo1.szKey="S1"' "$tmp/bob.out" && { echo "the shared list changed"; exit 1; }

set +e
"$printhost" --user bob settings default P2 "$tmp/bob.txt" 2>"$tmp/err"
rc=$?
"$printhost" settings import P2 "$tmp/root" 2>"$tmp/err7"
rc7=$?
set -e
test "$rc" = 1
grep -qx 'printhost: settings default: 1 The printer could not be opened.' "$tmp/err"
test "$rc7" = 7
grep -qx 'printhost: settings import: 7 The settings file could not be read.' "$tmp/err7"
"$printhost" settings default P2 "$tmp/changed.txt"

#!/usr/bin/env bash
# The Basic page in the real document sheet: A3 reduced onto A4, landscape,
# three uncollated copies from Tray 2 at a manual 150 %, then OK.
# The settings carry the page's fields and the derived sizes, the job ticket
# the public ones; a snapshot of the page is written on the way.
set -euo pipefail
printhost=$1
source "$(dirname "$0")/fresh_root.sh"
fresh_root
"$printhost" add-printer "tarvin 6275" >/dev/null

cat >"$tmp/basic.txt" <<'END'
select 1000 "A3"
select 1040 "A4"
click 1023
set 1011 "3"
check 1014 off
select 1006 "Tray 2"
state 1108
state 1898
click 1228
set 1033 "150"
state 1033
snapshot basic-page
click 1
END
"$printhost" sheet "tarvin 6275" --document --script "$tmp/basic.txt" --snapshot "$tmp/png" >"$tmp/out"
grep -q '^state 1108: exists 1, visible 1, ' "$tmp/out"
grep -q '^state 1898: exists 1, visible 1, enabled 0, ' "$tmp/out"
grep -q '^state 1033: exists 1, visible 1, enabled 1, check 0, selection -1, text "150"' "$tmp/out"
grep -qx 'result: applied' "$tmp/out"
test "$(head -c 4 "$tmp/png/basic-page.png" | tail -c 3)" = "PNG"

"$printhost" settings show "tarvin 6275" >"$tmp/settings"
for line in 'nPaperSize = 8' 'nOutPaperSize = 9' 'nOrientation = 2' 'nCopies = 3' 'bCollate = 0' \
            'nDefaultSource = 258' 'nScale = 150' 'bScaleAuto = 0'; do
  grep -qx "$line" "$tmp/settings" || { echo "missing: $line"; grep -E "^(nPaperSize|nOutPaperSize|nOrientation|nCopies|bCollate|nDefaultSource|nScale|bScaleAuto|sizPaper|sizOutPaper|rcMargin)" "$tmp/settings"; exit 1; }
done
grep -q '^sizPaper\.cx = 2970$' "$tmp/settings"
grep -q '^sizPaper\.cy = 4200$' "$tmp/settings"
grep -q '^sizOutPaper\.cx = 2100$' "$tmp/settings"
grep -q '^sizOutPaper\.cy = 2970$' "$tmp/settings"
"$printhost" ticket "tarvin 6275" >"$tmp/ticket"
grep -q 'ISOA3' "$tmp/ticket"
grep -q 'TRAY2' "$tmp/ticket"
grep -q 'Landscape' "$tmp/ticket"

# Leaving the page with copies 0 or zoom 999 warns with the range and keeps
# the page; a secure print without a stored password goes back to the old
# method when its user setting dialog is cancelled; Default takes the copies
# back.
cat >"$tmp/leave.txt" <<'END'
set 1011 "0"
select 12320 1
state 12320
set 1011 "2"
click 1228
set 1033 "999"
select 12320 1
state 12320
set 1033 "120"
dialog
  snapshot user-setting
  click 2
end
select 1138 "Secure Print"
state 1138
click 1032
state 1011
click 2
END
"$printhost" sheet "tarvin 6275" --document --script "$tmp/leave.txt" --snapshot "$tmp/png" >"$tmp/out"
test "$(grep -c '^state 12320: .*selection 0,' "$tmp/out")" = 2
grep -qx 'message box: caption "Warning", text "The value is out of range. \\nEnter a number of copies between 1 and 9999.", answer ok' "$tmp/out"
grep -qx 'message box: caption "Warning", text "The value is out of range. \\nEnter a zoom between 25 and 400 percent.", answer ok' "$tmp/out"
grep -qx 'snapshot user-setting.png' "$tmp/out"
grep -q '^state 1138: .*text "Normal Print"$' "$tmp/out"
grep -q '^state 1011: .*text "1"$' "$tmp/out"

# The automatic zoom follows the papers; the manual one keeps its number.
cat >"$tmp/zoom.txt" <<'END'
click 1227
select 1000 "A3"
select 1040 "A4"
state 1033
click 1228
set 1033 "150"
select 1000 "A5"
state 1033
click 2
END
"$printhost" sheet "tarvin 6275" --document --script "$tmp/zoom.txt" >"$tmp/out"
grep -qx 'state 1033: exists 1, visible 1, enabled 0, check 0, selection -1, text "70"' "$tmp/out"
grep -qx 'state 1033: exists 1, visible 1, enabled 1, check 0, selection -1, text "150"' "$tmp/out"
echo ok

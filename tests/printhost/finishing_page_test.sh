#!/usr/bin/env bash
# The Finishing page in the real document sheet, with the finisher and the
# punch unit installed and the constraint messages shown: the model's change
# rule moves the output to the finisher tray when stapling goes on and asks
# first (No undoes the click, Yes keeps it); two staples left, two holes
# left, letter fold inside (tri-fold), alternate orientation for offset
# stacks, and divided output of 5 sets by four up-arrow keys in the count
# (each moves the count once), then OK. The settings and the job ticket carry
# them; a snapshot of the page is written on the way. Without the finisher
# the model's rule refuses stapling: record and control stay as they were.
set -euo pipefail
printhost=$1
source "$(dirname "$0")/fresh_root.sh"
fresh_root
"$printhost" add-printer "tarvin 6275" >/dev/null

# Stapling without the finisher: the rule's warning, nothing changes.
cat >"$tmp/refused.txt" <<'END'
select 12320 2
answer ok
click 1026
state 1026
state 1047
click 1
END
"$printhost" sheet "tarvin 6275" --document --script "$tmp/refused.txt" >"$tmp/out"
grep -q 'message box: caption "Conflicting Settings", text ".*The finisher is not installed."' "$tmp/out"
grep -qx 'state 1026: exists 1, visible 1, enabled 1, check 0, selection -1, text "Staple:"' "$tmp/out"
grep -qx 'state 1047: exists 1, visible 1, enabled 0, check 0, selection 0, text "1 Staple (Top Left)"' "$tmp/out"
"$printhost" settings show "tarvin 6275" >"$tmp/settings"
grep -qx 'bStaple = 0' "$tmp/settings"

# The finisher (option 5) and the punch unit (option 6) installed, the
# constraint messages shown.
hex=$("$printhost" data get "tarvin 6275" DevOption | cut -c8-)
hex=$("$PRINTHOST_PYTHON" -c "import sys
b = bytearray.fromhex(sys.argv[1])
for at in (696 + 4 * 5, 696 + 4 * 6):
    b[at:at + 4] = (1).to_bytes(4, 'little')
b[954:956] = (1).to_bytes(2, 'little')  # DisplayConstMsg
print(b.hex())" "$hex")
"$printhost" data set "tarvin 6275" "DevOption=binary:$hex" >/dev/null

cat >"$tmp/finishing.txt" <<'END'
select 12320 2
answer no
click 1026
state 1026
state 1179
answer yes
click 1026
state 1026
state 1179
select 1047 "2 Staples (Left)"
click 1029
select 1050 "2 Holes (Left)"
check 1037 on
select 1053 "Letter Fold (Inside)"
select 2118 "Alternate Orientation"
check 1182 on
key 1184 UP
key 1184 UP
key 1184 UP
key 1184 UP
state 1047
state 1050
state 1053
state 1179
state 1184
state 1185
snapshot finishing-page
click 1
END
"$printhost" sheet "tarvin 6275" --document --script "$tmp/finishing.txt" --snapshot "$tmp/png" >"$tmp/out"
question='message box: caption "Settings Change", text "Changing this setting also changes the following: \nThe output tray is set to Finisher Tray.", answer'
test "$(grep -cxF "$question no" "$tmp/out")" = 1
test "$(grep -cxF "$question yes" "$tmp/out")" = 1
test "$(grep -c '^message box' "$tmp/out")" = 2
# No: the click undone, the tray as it was; Yes: both changed.
grep -A1 -x 'state 1026: exists 1, visible 1, enabled 1, check 0, selection -1, text "Staple:"' "$tmp/out" |
  grep -qx 'state 1179: exists 1, visible 1, enabled 1, check 0, selection 0, text "Printer Default"'
grep -A1 -x 'state 1026: exists 1, visible 1, enabled 1, check 1, selection -1, text "Staple:"' "$tmp/out" |
  grep -qx 'state 1179: exists 1, visible 1, enabled 0, check 0, selection 3, text "Finisher Tray"'
grep -qx 'state 1047: exists 1, visible 1, enabled 1, check 0, selection 2, text "2 Staples (Left)"' "$tmp/out"
grep -qx 'state 1050: exists 1, visible 1, enabled 1, check 0, selection 0, text "2 Holes (Left)"' "$tmp/out"
grep -qx 'state 1053: exists 1, visible 1, enabled 1, check 0, selection 2, text "Letter Fold (Inside)"' "$tmp/out"
grep -qx 'state 1184: exists 1, visible 1, enabled 1, check 0, selection -1, text "5"' "$tmp/out"
grep -qx 'state 1185: exists 1, visible 1, enabled 1, check 0, selection 5, text ""' "$tmp/out"
grep -qx 'result: applied' "$tmp/out"
test "$(head -c 4 "$tmp/png/finishing-page.png" | tail -c 3)" = "PNG"

"$printhost" settings show "tarvin 6275" >"$tmp/settings"
for line in 'bStaple = 1' 'nStapleMode = 5' 'bPunch = 1' 'nPunchNum = 4' 'bFolding = 1' 'nFoldingMode = 5' \
  'nOutBin = 269' 'bPaperArrangement = 1' 'bPageLoop = 1' 'nPageLoopNum = 5'; do
  grep -qx "$line" "$tmp/settings" || { echo "missing: $line"; exit 1; }
done
"$printhost" ticket "tarvin 6275" >"$tmp/ticket"
for text in 'zq:JobStaple"><psf:Option name="zq:Any2Point"' 'zq:JobHolePunch"><psf:Option name="zq:TwoHoles"' \
  'ns0000:PageZQdmStapleType"><psf:Option name="ns0000:2StaplesLeft"' \
  'ns0000:PageZQdmFoldingType"><psf:Option name="ns0000:LetterFoldIn"' \
  'ns0000:PageZQdmOutputTray"><psf:Option name="ns0000:StaplerMainTray"' \
  'ns0000:PageZQdmPaperArrangement"><psf:Option name="ns0000:PrioritizeProductivity"' \
  'ns0000:JobZQdmDivideOutput"><psf:Option name="ns0000:ON"' \
  'ns0000:PageZQdmDivideOutputRangeRef"><psf:Value xsi:type="xsd:integer">5<'; do
  grep -qF "$text" "$tmp/ticket" || { echo "missing: $text"; exit 1; }
done
echo ok

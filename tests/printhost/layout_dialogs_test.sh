#!/usr/bin/env bash
# The Layout page's settings dialogs in the real document sheet: binding
# margins typed in mm and switched to inch with the stretch mode (portrait,
# then landscape), image shifts typed in mm and switched to inch, the tab
# paper shift width, each closed with OK; the stored settings hold both forms.
# Snapshots of every dialog on the way.
set -euo pipefail
printhost=$1
source "$(dirname "$0")/fresh_root.sh"
fresh_root
"$printhost" add-printer "tarvin 6275" >/dev/null

cat >"$tmp/layout.txt" <<'END'
select 12320 1
select 1286 "2-Sided Printing"
check 1288 on
dialog
  click 1240
  check 1423 off
  set 1362 "20"
  set 1365 "50"
  state 1347
  snapshot bind-shift-parallel-portrait
  click 1241
  state 1347
  state 1365
  click 1243
  snapshot bind-shift-stretch-portrait
  click 1
end
click 1052
select 12320 0
click 1023
select 12320 1
dialog
  snapshot bind-shift-stretch-landscape
  click 1242
  snapshot bind-shift-parallel-landscape
  click 1243
  click 1
end
click 1052
check 1291 on
dialog
  click 1240
  set 1258 "-1.0"
  set 1269 "2.5"
  state 1262
  snapshot image-shift-mm
  click 1241
  state 1262
  state 1258
  snapshot image-shift-inch
  click 1
end
click 1212
check 2306 on
dialog
  set 2325 "13.5"
  state 2327
  snapshot tab-image-shift
  click 1
end
click 2307
click 1
END
"$printhost" sheet "tarvin 6275" --document --script "$tmp/layout.txt" --snapshot "$tmp/png" >"$tmp/out"
grep -q '^state 1347: .*text "mm \[0...50\]"$' "$tmp/out"
grep -q '^state 1347: .*text "inch \[0.00...1.96\]"$' "$tmp/out"
grep -q '^state 1365: .*text "1.96"$' "$tmp/out"
grep -q '^state 1262: .*text "Front Side \[-50.0...+50.0mm\]"$' "$tmp/out"
grep -q '^state 1262: .*text "Front Side \[-1.96...+1.96inch\]"$' "$tmp/out"
grep -q '^state 1258: .*text "-0.04"$' "$tmp/out"
grep -q '^state 2327: .*text "mm\[10.0...15.0\]"$' "$tmp/out"
grep -qx 'result: applied' "$tmp/out"
for png in bind-shift-parallel-portrait bind-shift-stretch-portrait bind-shift-stretch-landscape \
           bind-shift-parallel-landscape image-shift-mm image-shift-inch \
           tab-image-shift; do
  test "$(head -c 4 "$tmp/png/$png.png" | tail -c 3)" = "PNG"
done

"$printhost" settings show "tarvin 6275" >"$tmp/settings"
for line in 'nDuplex = 2' 'bBinding = 1' 'byBindingUnit = 1' 'nBindingUp = 20' 'nBindingUp_Inch = 79' \
            'nBindingDown = 50' 'nBindingDown_Inch = 196' 'bBindingSame = 0' 'nBindingMode = 1' 'nOrientation = 2' \
            'bImgShift = 1' 'byImageShiftUnit = 1' 'nFrontImgShiftX = -10' 'nFrontImgShiftX_Inch = -4' \
            'nFrontImgShiftY = 25' 'nFrontImgShiftY_Inch = 10' 'bTABImageShift = 1' 'nTABWidth_mm = 135'; do
  grep -qx "$line" "$tmp/settings" || { echo "missing: $line"; grep -E '^(nDuplex|bBinding|byBinding|nBinding|nOrientation|bImgShift|byImageShift|n.*ImgShift)' "$tmp/settings"; exit 1; }
done
echo ok

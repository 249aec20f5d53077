#!/usr/bin/env bash
# The watermark dialog opened from the Stamp/Composition page in the real
# document sheet: a new private watermark (name, text, angle 30, repeat)
# moved up one place, OK and Apply. The settings carry it, the user's
# registry holds it and its order row. Snapshots of a single, a framed and
# a tiled preview.
set -euo pipefail
printhost=$1
source "$(dirname "$0")/fresh_root.sh"
fresh_root
"$printhost" add-printer "tarvin 6275" >/dev/null

cat >"$tmp/add.txt" <<'END'
select 12320 4
check 1208 on
dialog
  click 1602
  set 1677 "Mine"
  set 1678 "Internal Use"
  check 1581 off
  snapshot watermark-single
  select 1692 "Circle"
  snapshot watermark-framed
  set 1344 "30"
  check 1234 on
  snapshot watermark-tiled
  click 1679
  state 1681
  state 1679
  click 1
end
click 1255
state 1280
click 1
END
"$printhost" sheet "tarvin 6275" --document --script "$tmp/add.txt" --snapshot "$tmp/png" >"$tmp/out"
grep -qx 'result: applied' "$tmp/out"
for png in watermark-single watermark-framed watermark-tiled; do
  test "$(head -c 4 "$tmp/png/$png.png" | tail -c 3)" = "PNG"
done
position=$(sed -n 's/^state 1681: .*selection \([0-9]*\),.*/\1/p' "$tmp/out")
test -n "$position" && test "$position" -gt 0
grep -q "^state 1280: .*selection $position," "$tmp/out" || { grep "^state" "$tmp/out"; exit 1; }

"$printhost" settings show "tarvin 6275" >"$tmp/settings"
for line in 'bWmk = 1' "wWmkListPos = $position" 'WmkInfo.szWmkTitle = "Mine"' \
  'WmkInfo.szWmkStr = "Internal Use"' 'WmkInfo.nAngle = 30' 'WmkInfo.wFrame = 2' 'WmkInfo.bMultiStamp = 1'; do
  grep -qx "$line" "$tmp/settings" || { echo "missing: $line"; grep '^WmkInfo\|^wWmk' "$tmp/settings"; exit 1; }
done
key="HKCU\\Software\\ARVELON\\ARVELON tarvin 6275 PS\\tarvin 6275"
"$printhost" reg list "$key" >"$tmp/own"
grep -q '^WMInfoCnt=dword:1$' "$tmp/own" || { cat "$tmp/own"; exit 1; }
grep -q '^WaterMark1=binary:' "$tmp/own"
"$printhost" reg list "$key\\WMOrder" >"$tmp/order"
rows=$(grep -c '^WMOrder[0-9][0-9]=binary:' "$tmp/order")
test "$rows" -gt "$position"
# The row at the position names "Mine" (UTF-16 after the key and the flag 0).
row=$(printf 'WMOrder%02d' "$position")
grep "^$row=binary:" "$tmp/order" | grep -qi '000000004d0069006e006500' || { grep "^$row" "$tmp/order"; exit 1; }

echo ok

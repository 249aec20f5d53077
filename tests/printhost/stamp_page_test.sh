#!/usr/bin/env bash
# The Stamp/Composition page in the real document sheet: watermark
# "Confidential", copy protection, date/time and page numbers, header/footer
# with the device's setting 2, then OK. The settings and the job ticket carry
# them; a snapshot of the page is written on the way.
set -euo pipefail
printhost=$1
source "$(dirname "$0")/fresh_root.sh"
fresh_root
"$printhost" add-printer "tarvin 6275" >/dev/null

cat >"$tmp/stamp.txt" <<'END'
select 12320 4
check 1208 on
select 1280 "Confidential"
check 1164 on
check 2113 on
check 2114 on
check 1202 on
select 2116 1
state 1280
state 2116
state 2338
snapshot stamp-page
click 1
END
"$printhost" sheet "tarvin 6275" --document --script "$tmp/stamp.txt" --snapshot "$tmp/png" >"$tmp/out"
grep -q '^state 1280: exists 1, visible 1, enabled 1, check 0, selection [0-9]' "$tmp/out"
grep -qx 'state 2116: exists 1, visible 1, enabled 1, check 0, selection 1, text "Setting 2"' "$tmp/out"
grep -q '^state 2338: exists 1, visible 0' "$tmp/out"
grep -qx 'result: applied' "$tmp/out"
test "$(head -c 4 "$tmp/png/stamp-page.png" | tail -c 3)" = "PNG"
position=$(sed -n 's/^state 1280: .*selection \([0-9]*\),.*/\1/p' "$tmp/out")

"$printhost" settings show "tarvin 6275" >"$tmp/settings"
for line in 'bWmk = 1' "wWmkListPos = $position" 'WmkInfo.szWmkTitle = "Confidential"' 'bCopyProtect = 1' \
  'DateTimePageNo.bDateTime = 1' 'DateTimePageNo.bPageNo = 1' 'bHeadFooter = 1' 'nHFE_DevSetting = 2'; do
  grep -qx "$line" "$tmp/settings" || { echo "missing: $line"; exit 1; }
done
"$printhost" ticket "tarvin 6275" >"$tmp/ticket"
for feature in ns0000:PageZQdmWatermark zq:JobCopyProtect zq:JobDateTimeStamp zq:JobHeaderFooter; do
  grep -q "<psf:Feature name=\"$feature\"><psf:Option name=\"[a-z0-9]*:ON\"" "$tmp/ticket" ||
    { echo "missing feature: $feature"; exit 1; }
done
echo ok

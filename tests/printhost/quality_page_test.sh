#!/usr/bin/env bash
# The Quality page in the real document sheet: 1200 dpi, toner save, the
# coarse pattern, colour matching "Photo" and print with black on "Text",
# then OK. The settings and the job ticket carry them; a snapshot of the
# page is written on the way.
set -euo pipefail
printhost=$1
source "$(dirname "$0")/fresh_root.sh"
fresh_root
"$printhost" add-printer "tarvin 6275" >/dev/null

cat >"$tmp/quality.txt" <<'END'
select 12320 5
select 1013 1
check 1009 on
select 1307 1
select 1028 2
check 2355 on
select 2356 2
state 1013
state 2356
snapshot quality-page
click 1
END
"$printhost" sheet "tarvin 6275" --document --script "$tmp/quality.txt" --snapshot "$tmp/png" >"$tmp/out"
grep -qx 'state 1013: exists 1, visible 1, enabled 1, check 0, selection 1, text "1200 dpi (Normal)"' "$tmp/out"
grep -qx 'state 2356: exists 1, visible 1, enabled 1, check 0, selection 2, text "Text"' "$tmp/out"
grep -qx 'result: applied' "$tmp/out"
test "$(head -c 4 "$tmp/png/quality-page.png" | tail -c 3)" = "PNG"

"$printhost" settings show "tarvin 6275" >"$tmp/settings"
for line in 'byResolution = 1' 'nResoH = 1200' 'nResoV = 1200' 'bTonerSave = 1' 'nColorPattern = 1' \
  'nColorMatch = 2' 'ColorICM.nMethod = 1' 'bPrintBlack = 1' 'nPrintBlack = 2' 'dmPrintQuality = 1200'; do
  grep -qx "$line" "$tmp/settings" || { echo "missing: $line"; exit 1; }
done
"$printhost" ticket "tarvin 6275" >"$tmp/ticket"
grep -q '<psf:Feature name="ns0000:JobZQdmPrintQualityResolution"><psf:Option name="ns0000:1200dpi_2"/>' "$tmp/ticket"
grep -q '<psf:Feature name="ns0000:JobZQdmPrintQualityTonerSave"><psf:Option name="ns0000:ON"/>' "$tmp/ticket"
echo ok

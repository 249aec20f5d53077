#!/usr/bin/env bash
# The Cover Page in the real document sheet: a front cover printed on its
# front side from Tray 2 and a separator page before each copy, then OK. The
# settings and the job ticket carry them; a snapshot of the page is written
# on the way. Leaving the page never refuses.
set -euo pipefail
printhost=$1
source "$(dirname "$0")/fresh_root.sh"
fresh_root
"$printhost" add-printer "tarvin 6275" >/dev/null

cat >"$tmp/cover.txt" <<'END'
select 12320 3
state 1305
check 1148 on
select 1305 1
select 1311 2
check 1149 on
select 1317 1
state 1148
state 1305
state 1311
state 1316
state 1317
state 1327
state 1320
snapshot cover-page
click 1
END
"$printhost" sheet "tarvin 6275" --document --script "$tmp/cover.txt" --snapshot "$tmp/png" >"$tmp/out"
grep -qx 'state 1305: exists 1, visible 1, enabled 0, check 0, selection 0, text "Blank Cover"' "$tmp/out"
grep -qx 'state 1148: exists 1, visible 1, enabled 1, check 1, selection -1, text "Front Cover"' "$tmp/out"
grep -qx 'state 1305: exists 1, visible 1, enabled 1, check 0, selection 1, text "Print on Front Side"' "$tmp/out"
grep -qx 'state 1311: exists 1, visible 1, enabled 1, check 0, selection 2, text "Tray 2"' "$tmp/out"
grep -qx 'state 1316: exists 1, visible 1, enabled 0, check 0, selection 6, text "Bypass Tray"' "$tmp/out"
grep -qx 'state 1317: exists 1, visible 1, enabled 1, check 0, selection 1, text "Before Each Copy"' "$tmp/out"
grep -qx 'state 1327: exists 1, visible 1, enabled 1, check 0, selection 0, text "Same as Body"' "$tmp/out"
grep -qx 'result: applied' "$tmp/out"
test "$(head -c 4 "$tmp/png/cover-page.png" | tail -c 3)" = "PNG"

"$printhost" settings show "tarvin 6275" >"$tmp/settings"
for line in 'bFrontCover = 1' 'nFrontCoverMode = 2' 'nFrontCoverTray = 258' 'CoverPrinter.bSeparator = 1' \
  'CoverPrinter.nSeparatorMode = 2'; do
  grep -qx "$line" "$tmp/settings" || { echo "missing: $line"; exit 1; }
done
"$printhost" ticket "tarvin 6275" >"$tmp/ticket"
for feature in 'FrontCover"><psf:Option name="ns0000:ON"' 'FrontCoverMode"><psf:Option name="ns0000:PrintSimplex"' \
  'FrontCoverTray"><psf:Option name="ns0000:TRAY2"' 'SeparatePage"><psf:Option name="ns0000:ON"' \
  'SeparatePageType"><psf:Option name="ns0000:CopyHeader"'; do
  grep -qF "<psf:Feature name=\"ns0000:JobZQdm$feature" "$tmp/ticket" || { echo "missing: $feature"; exit 1; }
done
echo ok

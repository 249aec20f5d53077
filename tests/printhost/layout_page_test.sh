#!/usr/bin/env bash
# The Layout page in the real document sheet: 4 pages per sheet, 2-sided
# with the left edge, chapters "10-8,3,4-5"; leaving the page normalises the
# chapters to "3-5,8-10", then OK. The settings and the job ticket carry
# them; snapshots with 4-up and with a booklet are written on the way.
set -euo pipefail
printhost=$1
source "$(dirname "$0")/fresh_root.sh"
fresh_root
"$printhost" add-printer "tarvin 6275" >/dev/null

cat >"$tmp/layout.txt" <<'END'
select 12320 1
check 1779 on
select 1025 "4 Pages per Sheet"
select 1286 "2-Sided Printing"
select 1046 "Left Edge"
check 1294 on
set 1147 10-8,3,4-5
snapshot layout-4up
select 12320 0
select 12320 1
state 1025
state 1286
state 1046
state 1147
click 1
END
"$printhost" sheet "tarvin 6275" --document --script "$tmp/layout.txt" --snapshot "$tmp/png" >"$tmp/out"
grep -qx 'state 1025: exists 1, visible 1, enabled 1, check 0, selection 1, text "4 Pages per Sheet"' "$tmp/out"
grep -qx 'state 1286: exists 1, visible 1, enabled 1, check 0, selection 1, text "2-Sided Printing"' "$tmp/out"
grep -qx 'state 1046: exists 1, visible 1, enabled 1, check 0, selection 1, text "Left Edge"' "$tmp/out"
grep -qx 'state 1147: exists 1, visible 1, enabled 1, check 0, selection -1, text "3-5,8-10"' "$tmp/out"
grep -qx 'result: applied' "$tmp/out"
test "$(head -c 4 "$tmp/png/layout-4up.png" | tail -c 3)" = "PNG"

"$printhost" settings show "tarvin 6275" >"$tmp/settings"
for line in 'bNup = 1' 'nNup = 2' 'nDuplex = 2' 'nBinding = 15' 'bChapterMode = 1' 'szChapterPage = "3-5,8-10"' \
  'byNupPages = 1' 'dmDuplex = 2'; do
  grep -qx "$line" "$tmp/settings" || { echo "missing: $line"; exit 1; }
done
"$printhost" ticket "tarvin 6275" >"$tmp/ticket"
for feature in 'PageZQdmNin1"><psf:Option name="ns0000:ON"' 'PageZQdmNin1Type"><psf:Option name="ns0000:4in1"' \
  'PageZQdmDuplexType"><psf:Option name="ns0000:Duplex"' 'JobZQdmBindingForFilter"><psf:Option name="ns0000:Left"' \
  'JobZQdmChapter"><psf:Option name="ns0000:ON"'; do
  grep -q "<psf:Feature name=\"ns0000:$feature" "$tmp/ticket" || { echo "missing: $feature"; exit 1; }
done

# Booklet printing (N-up off) takes the binding controls and gives the
# booklet button; Cancel keeps what was stored.
cat >"$tmp/booklet.txt" <<'END'
select 12320 1
check 1779 off
select 1286 "Booklet"
state 1046
state 1128
snapshot layout-booklet
click 2
END
"$printhost" sheet "tarvin 6275" --document --script "$tmp/booklet.txt" --snapshot "$tmp/png" >"$tmp/out"
grep -q '^state 1046: exists 1, visible 1, enabled 0,' "$tmp/out"
grep -q '^state 1128: exists 1, visible 1, enabled 1,' "$tmp/out"
test "$(head -c 4 "$tmp/png/layout-booklet.png" | tail -c 3)" = "PNG"
echo ok

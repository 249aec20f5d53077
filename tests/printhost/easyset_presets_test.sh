#!/usr/bin/env bash
# The model's preset favourites in a real root: adding a printer installs
# them once as its shared favourites, the document sheet offers them in the
# favourites combo and choosing "Booklet" then OK stores its settings.
set -euo pipefail
printhost=$1
source "$(dirname "$0")/fresh_root.sh"
fresh_root
for file in Preset_2Sided.VSF Preset_2Up2Sided.VSF Preset_Booklet.VSF Preset_Stapled.VSF; do
  head -c 3 "$PRINTHOST_ROOT/spool/drivers/x64/3/$file" | od -An -tx1 | grep -q 'ef bb bf' || { echo "$file"; exit 1; }
done
"$printhost" add-printer "tarvin 6275" >/dev/null
"$printhost" data list "tarvin 6275" >"$tmp/data"
grep -q '^SetEasySetPreset' "$tmp/data" || { cat "$tmp/data"; exit 1; }
grep '^SetEasySetPreset' "$tmp/data" | grep -q 'dword:1' || { grep '^SetEasySetPreset' "$tmp/data"; exit 1; }
grep -q '^EasySetDataCnt' "$tmp/data"
grep -q '^EasySetData0001' "$tmp/data"
if grep -q '^EasySetFirstOEMDev' "$tmp/data"; then echo "no default preset, yet an initial record"; exit 1; fi

cat >"$tmp/booklet.txt" <<'END'
select 1132 "Booklet"
state 1132
snapshot favourites
click 1
END
"$printhost" sheet "tarvin 6275" --document --script "$tmp/booklet.txt" --snapshot "$tmp/png" >"$tmp/out"
grep -q '^state 1132: .*text "Booklet"' "$tmp/out" || { cat "$tmp/out"; exit 1; }
grep -qx 'result: applied' "$tmp/out"
"$printhost" settings show "tarvin 6275" >"$tmp/settings"
for line in 'nDuplex = 3' 'byEasySetKind = 1' 'szEasySetName = "Booklet"'; do
  grep -qx "$line" "$tmp/settings" || { echo "missing: $line"; grep -E 'nDuplex|EasySet' "$tmp/settings"; exit 1; }
done

echo ok

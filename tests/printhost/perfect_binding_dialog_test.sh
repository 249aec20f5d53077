#!/usr/bin/env bash
# The perfect binding dialog on a copy of the model that binds: chosen from
# the Finishing page, a cover mode that prints the spine, the tray, the
# cover duplex and a spine width of 12.5 mm, closed with OK; the stored
# settings hold them. A snapshot of the dialog.
set -euo pipefail
printhost=$1
vpdc=$2
source "$(dirname "$0")/fresh_root.sh"
fresh_root
"$printhost" add-printer "tarvin 6275" >/dev/null
driver="$PRINTHOST_ROOT/spool/drivers/x64/3"
"$vpdc" dump "$driver/devproc.VPD" >"$tmp/model.txt"
sed -i 's/^PerfectBinding\( *\)= Disable$/PerfectBinding\1= Enable/' "$tmp/model.txt"
grep -q '^PerfectBinding *= Enable$' "$tmp/model.txt"
rm -f "$driver/devproc.VPD"  # never write through a link to the build's file
"$vpdc" compile -o "$driver/devproc.VPD" "$tmp/model.txt" >/dev/null

cat >"$tmp/binding.txt" <<'END'
select 12320 2
check 2304 on
dialog
  select 2311 "Print First Two Pages on Cover"
  select 2313 "Perfect Binder Cover Tray"
  check 2314 on
  set 2319 "12.5"
  state 2321
  state 2319
  snapshot perfect-binding
  click 1
end
click 2305
click 1
END
"$printhost" sheet "tarvin 6275" --document --script "$tmp/binding.txt" --snapshot "$tmp/png" >"$tmp/out"
grep -q '^state 2321: .*text "mm\[1.0...30.0\]"$' "$tmp/out"
grep -q '^state 2319: exists 1, visible 1, enabled 1, .*text "12.5"$' "$tmp/out"
grep -qx 'result: applied' "$tmp/out"
test "$(head -c 4 "$tmp/png/perfect-binding.png" | tail -c 3)" = "PNG"

"$printhost" settings show "tarvin 6275" >"$tmp/settings"
for line in 'nCoverMode = 3' 'nCoverTray = 14' 'bCoverDuplex = 1' 'nSpinWidth_mm = 125'; do
  grep -qx "$line" "$tmp/settings" || { echo "missing: $line"; grep -E '^(nCover|bCover|nSpin|bPerfect)' "$tmp/settings"; exit 1; }
done
echo ok

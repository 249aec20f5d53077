#!/usr/bin/env bash
# The ICM dialog from the Quality page: colour matching "ICM", then the
# dialog's "Proof" intent and OK. The settings carry the method and intent;
# a snapshot of the dialog is written on the way.
set -euo pipefail
printhost=$1
source "$(dirname "$0")/fresh_root.sh"
fresh_root
"$printhost" add-printer "tarvin 6275" >/dev/null

cat >"$tmp/icm.txt" <<'END'
select 12320 5
select 1028 "ICM"
dialog
  state 1355
  state 1356
  click 1360
  snapshot icm-dialog
  click 1
end
click 1007
click 1
END
"$printhost" sheet "tarvin 6275" --document --script "$tmp/icm.txt" --snapshot "$tmp/png" >"$tmp/out"
grep -q '^state 1355: exists 1, visible 1, enabled 1, check 1,' "$tmp/out"
grep -q '^state 1356: exists 1, visible 1, enabled 0, check 0,' "$tmp/out"
grep -qx 'result: applied' "$tmp/out"
test "$(head -c 4 "$tmp/png/icm-dialog.png" | tail -c 3)" = "PNG"

"$printhost" settings show "tarvin 6275" >"$tmp/settings"
for line in 'nColorMatch = 7' 'ColorICM.nMethod = 2' 'ColorICM.nIntent = 3'; do
  grep -qx "$line" "$tmp/settings" || { echo "missing: $line"; grep -E '^(nColorMatch|ColorICM)' "$tmp/settings"; exit 1; }
done
echo ok

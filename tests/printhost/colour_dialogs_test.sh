#!/usr/bin/env bash
# The Quality page's colour dialogs in the real document sheet, each with a
# snapshot: the ICM dialog (colour matching "ICM", then the "Proof" intent
# and OK), and the colour adjustment dialog (brightness 10, OK). The
# settings carry what was chosen.
set -euo pipefail
printhost=$1
source "$(dirname "$0")/fresh_root.sh"
fresh_root
# What the sheet printed, when a check below fails.
trap 'status=$?; [ $status -ne 0 ] && [ -f "$tmp/out" ] && cat "$tmp/out"; rm -rf "$tmp"' EXIT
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

cat >"$tmp/adjust.txt" <<'END'
select 12320 5
dialog
  set 1453 "10"
  state 1733
  snapshot mono-adjust
  click 1
end
click 1295
click 1
END
"$printhost" sheet "tarvin 6275" --document --script "$tmp/adjust.txt" --snapshot "$tmp/png" >"$tmp/out"
grep -q '^state 1733: exists 1, visible 1, enabled 1, check 0, selection 2,' "$tmp/out"
grep -qx 'result: applied' "$tmp/out"
test "$(head -c 4 "$tmp/png/mono-adjust.png" | tail -c 3)" = "PNG"
"$printhost" settings show "tarvin 6275" >"$tmp/settings"
grep -qx 'nMonoBrightness = 10' "$tmp/settings"
echo ok

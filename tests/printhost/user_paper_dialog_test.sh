#!/usr/bin/env bash
# The custom paper size chosen on the Basic page: the dialog takes a width
# and a length in millimetres, is switched to inch and closed with OK; the
# stored settings hold both forms and the unit. Snapshots of both units.
# Then the output paper's custom size.
set -euo pipefail
printhost=$1
source "$(dirname "$0")/fresh_root.sh"
fresh_root
"$printhost" add-printer "tarvin 6275" >/dev/null

cat >"$tmp/custom.txt" <<'END'
dialog
  click 1240
  set 1336 "250.5"
  set 1337 "300.0"
  state 1273
  snapshot user-paper-mm
  click 1241
  state 1273
  state 1336
  snapshot user-paper-inch
  click 1
end
select 1000 "Custom Size"
click 1
END
"$printhost" sheet "tarvin 6275" --document --script "$tmp/custom.txt" --snapshot "$tmp/png" >"$tmp/out"
grep -q '^state 1273: .*text "mm \[90.0...320.0\]"$' "$tmp/out"
grep -q '^state 1273: .*text "inch \[3.544...12.598\]"$' "$tmp/out"
grep -q '^state 1336: .*text "9.862"$' "$tmp/out"
grep -qx 'result: applied' "$tmp/out"
for png in user-paper-mm user-paper-inch; do
  test "$(head -c 4 "$tmp/png/$png.png" | tail -c 3)" = "PNG"
done

"$printhost" settings show "tarvin 6275" >"$tmp/settings"
for line in 'nPaperSize = 256' 'byUnitInUserDefPaper = 1' 'sizInUserDefPaperMM.cx = 2505' \
            'sizInUserDefPaperMM.cy = 3000' 'sizInUserDefPaperIN.cx = 9862' 'sizInUserDefPaperIN.cy = 11811'; do
  grep -qx "$line" "$tmp/settings" || { echo "missing: $line"; grep -E '^(nPaperSize|byUnitIn|sizInUser|sizPaper)' "$tmp/settings"; exit 1; }
done

# The output paper's custom size, from combo 1040, in its own fields.
cat >"$tmp/output.txt" <<'END'
dialog
  click 1240
  set 1336 "200.0"
  set 1337 "250.0"
  snapshot user-paper-output
  click 1
end
select 1040 "Custom Size"
state 1040
click 1
END
"$printhost" sheet "tarvin 6275" --document --script "$tmp/output.txt" --snapshot "$tmp/png" >"$tmp/out"
grep -q '^state 1040: .*text "Custom Size"$' "$tmp/out"
grep -qx 'result: applied' "$tmp/out"
"$printhost" settings show "tarvin 6275" >"$tmp/settings"
for line in 'nOutPaperSize = 256' 'byUnitOutUserDefPaper = 0' 'sizOutUserDefPaperMM.cx = 2000' \
            'sizOutUserDefPaperMM.cy = 2500' 'sizOutUserDefPaperIN.cx = 7874' 'sizOutUserDefPaperIN.cy = 9843' \
            'sizInUserDefPaperMM.cx = 2505'; do
  grep -qx "$line" "$tmp/settings" || { echo "missing: $line"; grep -E '^(nOutPaperSize|byUnitOut|sizOutUser)' "$tmp/settings"; exit 1; }
done
echo ok

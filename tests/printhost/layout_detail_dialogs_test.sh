#!/usr/bin/env bash
# The Layout page's detail dialogs and the Basic page's media dialogs in the
# real document sheet: the style dialog (grid and poster), the booklet
# dialog and the print position dialog in its three positions, each closed
# with OK; the applied record and the stored settings hold what was chosen.
# Snapshots of every dialog on the way.
set -euo pipefail
printhost=$1
source "$(dirname "$0")/fresh_root.sh"
fresh_root
"$printhost" add-printer "tarvin 6275" >/dev/null

cat >"$tmp/layout.txt" <<'END'
select 12320 1
check 1779 on
dialog
  select 1025 "4 Pages per Sheet"
  select 1405 "Upper Right, Down"
  check 1837 on
  select 1578 "Dividing Line"
  state 1405
  snapshot nup-style-grid
  select 1025 "Poster 3 x 3"
  state 1580
  state 1405
  snapshot nup-style-poster
  select 1025 "9 Pages per Sheet"
  click 1
end
click 1124
select 1286 "Booklet"
dialog
  state 1590
  select 1590 "Right Binding"
  check 1406 on
  snapshot booklet-style
  click 1
end
click 1128
dialog
  click 1892
  snapshot print-position-top
  click 1893
  snapshot print-position-center
  click 1894
  state 1894
  snapshot print-position-back
  click 1
end
click 1204
click 1
END
"$printhost" sheet "tarvin 6275" --document --script "$tmp/layout.txt" --snapshot "$tmp/png" >"$tmp/out"
grep -q '^state 1405: .*text "Upper Right, Down"' "$tmp/out"
grep -q '^state 1580: exists 1, visible 1' "$tmp/out"
grep -q '^state 1405: exists 1, visible 0' "$tmp/out"
grep -q '^state 1894: .*check 1' "$tmp/out"
grep -q '^state 1590: .*text "Left Binding"' "$tmp/out"
grep -qx 'result: applied' "$tmp/out"
# Booklet printing, chosen after the style, turns pages per sheet off and
# keeps the layout chosen for it.
for line in 'bNup = 0' 'nNup = 4' 'nPageLayout = 7' 'bNupBorder_ui = 1' 'bPageBorder = 2' 'byPosterPages = 1' \
            'nDuplex = 3' 'nBookletOrder = 2' 'bBookletBorder = 1' 'nPrintPosition = 2'; do
  grep -qx "$line" "$tmp/out" || { echo "missing in the applied record: $line"; exit 1; }
done
for png in nup-style-grid nup-style-poster booklet-style print-position-top print-position-center \
           print-position-back; do
  test "$(head -c 4 "$tmp/png/$png.png" | tail -c 3)" = "PNG"
done

"$printhost" settings show "tarvin 6275" >"$tmp/settings"
for line in 'nNup = 4' 'nPageLayout = 7' 'nBookletOrder = 2' 'nPrintPosition = 2'; do
  grep -qx "$line" "$tmp/settings" || { echo "missing: $line"; exit 1; }
done

# The media dialogs of the Basic page: the automatic tray's type, and
# tray 2's chosen in the per-tray dialog, which leaves the input tray as it
# was.
cat >"$tmp/media.txt" <<'END'
dialog
  state 1003
  snapshot media-auto-tray
  select 1003 "Recycled"
  click 1
end
click 1898
dialog
  state 1848
  snapshot media-per-tray
  select 1848 "Tray 2"
  select 1003 "Coated"
  click 1
end
click 1287
click 1
END
"$printhost" sheet "tarvin 6275" --document --script "$tmp/media.txt" --snapshot "$tmp/png" >"$tmp/media-out"
grep -q '^state 1003: .*text "Plain"' "$tmp/media-out"
for line in 'PTInfoAuto.nPaperType2 = 258' 'PTInfoEach[1].nPaperType2 = 264' 'nDefaultSource = 7'; do
  grep -qxF "$line" "$tmp/media-out" || { echo "missing in the applied record: $line"; exit 1; }
done
for png in media-auto-tray media-per-tray; do
  test "$(head -c 4 "$tmp/png/$png.png" | tail -c 3)" = "PNG"
done
echo ok

#!/usr/bin/env bash
# The Stamp/Composition page's header/footer and copy-protect dialogs in the
# real document sheet. On the model as shipped 1162 opens the header/footer
# detail (185), whose 2251 opens the distribution number dialog (183), and
# 1166 the simple copy-protect dialog (198). On models of copy-protect
# dialog type 1 and 2, 1166 opens the tabbed dialog (2124) with its print
# item page, whose buttons open the date and time format (2083) and share
# number (183) dialogs, and its pattern page (2145, or 192 for type 2),
# whose buttons open the colour dialogs (2090, 2103). The settings and the
# job ticket carry what was chosen; every dialog is snapshotted.
set -euo pipefail
printhost=$1
vpdc=$2
model=$(cd "$(dirname "$0")/../../model/tarvin6275/devproc" && pwd)
source "$(dirname "$0")/fresh_root.sh"
fresh_root
"$printhost" add-printer "tarvin 6275" >/dev/null
pngs="${COPY_PROTECT_DIALOG_PNGS:-}"

settings_has() {
  "$printhost" settings show "tarvin 6275" >"$tmp/settings"
  for line in "$@"; do
    grep -qx "$line" "$tmp/settings" || { echo "missing: $line"; grep -E '^(nHFE|bHFE|dwHFE|nCPE|bCopy|bStamp|nStamp|nFixed|nRecord|nBack|bTime|bSerial|bDistr|dwStart|bDigit|bJob|nPattern|nAngle|bComposite)' "$tmp/settings"; exit 1; }
  done
}
out_has() {
  for line in "$@"; do
    grep -qx "$line" "$tmp/out" || { echo "missing: $line"; cat "$tmp/out"; exit 1; }
  done
}
use_type() {
  mkdir -p "$tmp/model"
  cp "$model"/*.vpds "$tmp/model/"
  sed -i -e "s/^CopyProtect_DlgType *=.*/CopyProtect_DlgType = $1/" "$tmp/model/10_feature_setting.vpds"
  driver="$PRINTHOST_ROOT/spool/drivers/x64/3"
  rm -f "$driver/devproc.VPD"  # may be a link to the build's file: never write through it
  "$vpdc" compile -o "$driver/devproc.VPD" "$tmp/model"/*.vpds >/dev/null
}

# The model as shipped: header/footer with its distribution number, the
# simple copy-protect dialog.
cat >"$tmp/shipped.txt" <<'END'
select 12320 4
check 1202 on
dialog
  select 2244 2
  select 2253 1
  check 2248 on
  select 2565 0
  dialog
    set 2109 "123"
    click 2168
    state 2169
    snapshot dialog-183
    click 1
  end
  click 2251
  state 2250
  snapshot dialog-185
  click 1
end
click 1162
check 1164 on
dialog
  select 2129 "DRAFT"
  select 2155 "Pattern 3"
  snapshot dialog-198
  click 1
end
click 1166
click 1
END
"$printhost" sheet "tarvin 6275" --document --script "$tmp/shipped.txt" --snapshot "$tmp/png" >"$tmp/out"
out_has 'state 2169: exists 1, visible 1, enabled 1, check 0, selection -1, text "123"' \
  'state 2250: exists 1, visible 1, enabled 1, check 0, selection -1, text "123"' 'result: applied'
settings_has 'bHeadFooter = 1' 'nHFE_DevSetting = 3' 'bHFE_PrintFooter = 1' 'dwHFE_StartNumber = 123' 'bHFE_Digit = 1' \
  'nHFE_PagetoPrint = 1' 'nHFE_HeaderPos = 1' 'bCopyProtect = 1' 'nStampType = 0' 'nFixedStamp = 6' 'nBackPattern = 3'
"$printhost" ticket "tarvin 6275" >"$tmp/ticket"
grep -q '<psf:Feature name="zq:JobHeaderFooter"><psf:Option name="zq:ON"/>' "$tmp/ticket"
grep -q '<psf:ParameterInit name="zq:JobCopyProtectStamp"><psf:Value xsi:type="xsd:string">6,0,0,0,0,0,0,0<' "$tmp/ticket"

use_type TYPE1
cat >"$tmp/type1.txt" <<'END'
select 12320 4
check 1164 on
dialog
  check 2130 on
  dialog
    check 2086 on
    select 2087 "[HH:MM]"
    click 1
  end
  click 2133
  state 2132
  check 2135 on
  dialog
    set 2109 "77"
    click 1
  end
  click 2138
  state 2137
  select 2142 2
  snapshot dialog-2124-items
  select 2125 1
  click 2148
  dialog
    set 2109 "-1"
    snapshot dialog-2103
    click 1
  end
  click 2164
  click 2147
  select 2155 "Pattern 5"
  dialog
    set 2095 "1"
    set 2101 "-2"
    snapshot dialog-2090
    click 1
  end
  click 2158
  snapshot dialog-2124-pattern
  click 1
end
click 1166
click 1
END
"$printhost" sheet "tarvin 6275" --document --script "$tmp/type1.txt" --snapshot "$tmp/png" >"$tmp/out"
out_has 'state 2132: exists 1, visible 1, enabled 1, check 0, selection -1, text "YY/MM/DD HH:MM"' \
  'state 2137: exists 1, visible 1, enabled 1, check 0, selection -1, text "77"' 'result: applied'
settings_has 'bTimeDate = 1' 'CP_DateTime.bTimeFormat = 1' 'CP_DateTime.wTimeFormat = 2' 'bDistributionNumber = 1' \
  'dwStartNumber = 77' 'nPatternSize = 3' 'bCompositeMethod = 1' 'nBackPattern = 5' 'nCPE_CP_Density = 1' \
  'nCPE_CP_Contrast = -2' 'nCPE_SS_Density = -1'
"$printhost" ticket "tarvin 6275" >"$tmp/ticket"
grep -q 'FIXED,DATE,TIME,NUMBERING,OFF,OFF,OFF,OFF;SIZE=LARGE;EFFECT=EFFECT1;ANGLE=0;COLOR=BLACK;DENSITY=DENSITYD1;CONTRAST=CONTRASTM2;' "$tmp/ticket"
grep -q '<psf:ParameterInit name="zq:JobCopyProtectDateTime"><psf:Value xsi:type="xsd:string">DATE1,TIME2<' "$tmp/ticket"

use_type TYPE2
cat >"$tmp/type2.txt" <<'END'
select 12320 4
check 1164 on
dialog
  state 2135
  select 2125 1
  select 2153 1
  dialog
    set 2101 "2"
    click 1
  end
  click 2158
  snapshot dialog-192
  click 1
end
click 1166
click 1
END
"$printhost" sheet "tarvin 6275" --document --script "$tmp/type2.txt" --snapshot "$tmp/png" >"$tmp/out"
out_has 'state 2135: exists 1, visible 0, enabled 1, check 1, selection -1, text "Distribution Number"' 'result: applied'
settings_has 'nCPE_CP_Placement = 1' 'nCPE_CP_Contrast = 2'
for png in dialog-183 dialog-185 dialog-198 dialog-2124-items dialog-2124-pattern dialog-2090 dialog-2103 dialog-192; do
  test "$(head -c 4 "$tmp/png/$png.png" | tail -c 3)" = "PNG"
done
if [ -n "$pngs" ]; then cp "$tmp"/png/dialog-*.png "$pngs"/; fi
echo ok

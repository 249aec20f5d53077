#!/usr/bin/env bash
# The Stamp/Composition page's date/time/page and numbering dialogs in the
# real document sheet. On the model as shipped 2115 opens the short form
# (191); on an edited model (date/time type 1, page-number type 2, the
# numbering group instead of the header/footer) it opens 2055, whose buttons
# open the date and time format dialog (2083) and the page-number start
# dialog (2551), and 2339 opens the numbering dialog (193). The settings and
# the job ticket carry what was chosen; every dialog is snapshotted.
set -euo pipefail
printhost=$1
vpdc=$2
model=$(cd "$(dirname "$0")/../../model/tarvin6275/devproc" && pwd)
source "$(dirname "$0")/fresh_root.sh"
fresh_root
"$printhost" add-printer "tarvin 6275" >/dev/null

settings_has() {
  "$printhost" settings show "tarvin 6275" >"$tmp/settings"
  for line in "$@"; do
    grep -qx "$line" "$tmp/settings" || { echo "missing: $line"; grep -E '^(DateTimePageNo|DPE_DateTime|nNumbering|bNumbering)' "$tmp/settings"; exit 1; }
  done
}

# The short form: page numbers from page 3, skipping the first and last.
cat >"$tmp/short.txt" <<'END'
select 12320 4
check 2113 on
dialog
  check 2237 on
  check 2239 on
  set 2240 "3"
  select 1051 "First and Last Pages"
  state 1051
  state 1376
  snapshot dialog-191
  click 1
end
click 2115
click 1
END
"$printhost" sheet "tarvin 6275" --document --script "$tmp/short.txt" --snapshot "$tmp/png" >"$tmp/out"
grep -qx 'state 1051: exists 1, visible 1, enabled 1, check 0, selection 2, text "First and Last Pages"' "$tmp/out"
grep -qx 'result: applied' "$tmp/out"
settings_has 'DateTimePageNo.bDateTime = 1' 'DateTimePageNo.bPageNo = 1' 'DateTimePageNo.nPN_StartPage = 3' \
  'DateTimePageNo.nPN_PrintCover = 2' 'DateTimePageNo.bPN_PrintCoverCK = 0'

# The model edited: template 2055 with chapter numbers, the numbering group.
mkdir "$tmp/model"
cp "$model"/*.vpds "$tmp/model/"
sed -i -e 's/^DateTimePage_DlgType *=.*/DateTimePage_DlgType = TYPE1/' -e 's/^PageNumberType *=.*/PageNumberType = TYPE2/' \
  -e 's/^HeaderFooterNumber *=.*/HeaderFooterNumber = Number/' "$tmp/model/10_feature_setting.vpds"
driver="$PRINTHOST_ROOT/spool/drivers/x64/3"
rm "$driver/devproc.VPD"  # may be a link to the build's file: never write through it
"$vpdc" compile -o "$driver/devproc.VPD" "$tmp/model"/*.vpds >/dev/null

cat >"$tmp/full.txt" <<'END'
select 12320 4
check 2113 on
check 2338 on
dialog
  select 2066 "Bottom Right"
  dialog
    select 2085 "[DD/MM/YY]"
    check 2086 on
    select 2087 "[HH:MM]"
    state 2089
    snapshot dialog-2083
    click 1
  end
  click 2060
  state 2059
  dialog
    select 2553 4
    set 2555 "3"
    set 2241 "7"
    state 2560
    snapshot dialog-2551
    click 1
  end
  click 2550
  state 2549
  snapshot dialog-2055
  click 1
end
click 2115
dialog
  select 1706 "Watermark"
  select 1708 1
  select 1039 2
  set 1714 "250"
  state 1716
  snapshot dialog-193
  click 1
end
click 2339
click 1
END
"$printhost" sheet "tarvin 6275" --document --script "$tmp/full.txt" --snapshot "$tmp/png" >"$tmp/out"
grep -qx 'state 2089: exists 1, visible 1, enabled 1, check 0, selection -1, text "DD/MM/YY HH:MM"' "$tmp/out"
grep -qx 'state 2059: exists 1, visible 1, enabled 1, check 0, selection -1, text "DD/MM/YY HH:MM"' "$tmp/out"
grep -qx 'state 2560: exists 1, visible 1, enabled 1, check 0, selection -1, text "3-7"' "$tmp/out"
grep -qx 'state 2549: exists 1, visible 1, enabled 1, check 0, selection -1, text "3-7"' "$tmp/out"
grep -qx 'state 1716: exists 1, visible 1, enabled 1, check 0, selection -1, text "(1 - 9999)"' "$tmp/out"
grep -qx 'result: applied' "$tmp/out"
settings_has 'DateTimePageNo.bDateTime = 1' 'DateTimePageNo.nDT_Position = 9' 'DPE_DateTime.wDateFormat = 4' \
  'DPE_DateTime.bTimeFormat = 1' 'DPE_DateTime.wTimeFormat = 2' 'DateTimePageNo.bPN_PageNumFormat = 4' \
  'DateTimePageNo.nPN_ChapterNum = 3' 'DateTimePageNo.nPN_StartNum = 7' 'bNumbering = 1' 'nNumberingType = 1' \
  'nNumberingMode = 1' 'nNumberingColor = 2' 'nNumberingStartNum = 250'
for png in dialog-191 dialog-2083 dialog-2551 dialog-2055 dialog-193; do
  test "$(head -c 4 "$tmp/png/$png.png" | tail -c 3)" = "PNG"
done
if [ -n "${STAMP_DIALOG_PNGS:-}" ]; then cp "$tmp"/png/dialog-*.png "$STAMP_DIALOG_PNGS"/; fi

"$printhost" ticket "tarvin 6275" >"$tmp/ticket"
grep -q '<psf:Feature name="zq:JobDateTimeStamp"><psf:Option name="zq:ON"/></psf:Feature>' "$tmp/ticket"
grep -q '<psf:ParameterInit name="zq:JobDateTimeDate"><psf:Value xsi:type="xsd:string">DATE5</psf:Value>' "$tmp/ticket"
grep -q '<psf:ParameterInit name="zq:JobDateTimeTime"><psf:Value xsi:type="xsd:string">TIME2</psf:Value>' "$tmp/ticket"
grep -q '<psf:ParameterInit name="zq:JobPageNumberChapter"><psf:Value xsi:type="xsd:integer">3</psf:Value>' "$tmp/ticket"
grep -q '<psf:Feature name="zq:JobNumbering"><psf:Option name="zq:Watermark"/></psf:Feature>' "$tmp/ticket"
echo ok

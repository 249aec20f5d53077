#!/usr/bin/env bash
# What a user applies stays applied. Each row of the table runs a script of
# changes, Applies and a final Cancel or OK on a fresh printer's document
# sheet, over several pages and dialogs; the settings the sheet hands back
# and the stored ones (`settings show`) are then exactly what was last
# applied: public and private fields agree and the record is valid. Then a
# sheet left alone, a dialog left open, a plain user's own settings and
# favourite, the Layout page's poster read by the Basic page, and a driver
# booklet through its own ticket.
set -euo pipefail
printhost=$1
source "$(dirname "$0")/fresh_root.sh"
fresh_root
ph() { "$printhost" "$@"; }
P="tarvin 6275"
# One printer for the whole test; reset puts the root's registry (every
# user's settings and the printer's data) and users back as they were when
# the printer was new, far cheaper than a printer per row.
ph add-printer "$P" >/dev/null
mkdir "$tmp/new"
cp -a "$PRINTHOST_ROOT"/registry.db* "$PRINTHOST_ROOT/users" "$tmp/new/"
reset() {
  rm -rf "$PRINTHOST_ROOT"/registry.db* "$PRINTHOST_ROOT/users"
  cp -a "$tmp/new/." "$PRINTHOST_ROOT/"
}

# expect FILE LINE...: every line is in the file.
expect() {
  local file=$1
  shift
  for line in "$@"; do
    grep -qxF -- "$line" "$file" || { echo "missing: $line"; exit 1; }
  done
}
# Public and private copies of the fields both parts carry agree.
agree() {
  local file=$1 public private
  for pair in dmCopies:nCopies dmDuplex:nDuplex dmOrientation:nOrientation dmPaperSize:nPaperSize \
    dmDefaultSource:nDefaultSource dmCollate:bCollate dmMediaType:nMediaType; do
    public=$(sed -n "s/^${pair%%:*} = //p" "$file")
    private=$(sed -n "s/^${pair##*:} = //p" "$file")
    [ "$public" = "$private" ] || { echo "${pair%%:*} $public, ${pair##*:} $private"; exit 1; }
  done
}

# name | script (";" between lines) | lines the settings hold afterwards
rows=(
  "apply, change, cancel (Basic and Layout)|set 1011 \"5\";select 12320 1;check 1289 on;click 12321;select 12320 0;set 1011 \"6\";click 2|nCopies = 5;dmCopies = 5;bRotate180 = 1"
  "change, cancel|set 1011 \"4\";select 12320 1;check 1289 on;click 2|nCopies = 1;dmCopies = 1;bRotate180 = 0"
  "apply twice, change, cancel|set 1011 \"2\";click 12321;set 1011 \"3\";select 12320 1;check 1289 on;click 12321;select 12320 0;set 1011 \"9\";select 12320 1;check 1289 off;click 2|nCopies = 3;dmCopies = 3;bRotate180 = 1"
  "duplex applied, changed back, cancel|select 12320 1;select 1286 \"2-Sided Printing\";click 12321;select 1286 \"1-Sided Printing\";click 2|nDuplex = 2;dmDuplex = 2"
  "margin dialog applied, changed in a second dialog, cancel|select 12320 1;select 1286 \"2-Sided Printing\";check 1288 on;dialog;click 1240;set 1362 \"20\";click 1;end;click 1052;click 12321;dialog;set 1362 \"30\";click 1;end;click 1052;click 2|nBindingUp = 20;bBinding = 1"
  "Quality page applied, changed, OK|select 12320 5;check 1009 on;click 12321;check 1009 off;click 1|bTonerSave = 0"
  "Finishing page changed, Basic applied, cancel|select 12320 2;check 1182 on;select 12320 0;set 1011 \"7\";click 12321;set 1011 \"8\";click 2|nCopies = 7;dmCopies = 7"
)
for row in "${rows[@]}"; do
  IFS='|' read -r name script lines <<<"$row"
  echo "row: $name"
  reset
  tr ';' '\n' <<<"$script" >"$tmp/script.txt"
  ph sheet "$P" --document --script "$tmp/script.txt" >"$tmp/out"
  ph settings show "$P" >"$tmp/stored"
  IFS=';' read -r -a wanted <<<"$lines"
  for file in "$tmp/out" "$tmp/stored"; do
    expect "$file" "# a valid record of this model" "${wanted[@]}"
    agree "$file"
  done
done

# A sheet nobody acts on hands back the settings as stored, and says so.
ph sheet "$P" --document >"$tmp/out"
expect "$tmp/out" "result: not applied" "# a valid record of this model" "nCopies = 7"

# What the rules change follows into the public fields as what the user
# changes: stapling (the finisher installed) collates uncollated copies.
reset
hex=$(ph data get "$P" DevOption | cut -c8-)
hex=$("$PRINTHOST_PYTHON" -c "import sys
b = bytearray.fromhex(sys.argv[1])
b[696 + 4 * 5:700 + 4 * 5] = (1).to_bytes(4, 'little')
print(b.hex())" "$hex")
ph data set "$P" "DevOption=binary:$hex" >/dev/null
printf 'check 1014 off\nclick 12321\nselect 12320 2\nclick 1026\nclick 1\n' >"$tmp/rules.txt"
ph sheet "$P" --document --script "$tmp/rules.txt" >"$tmp/out"
ph settings show "$P" >"$tmp/stored"
for file in "$tmp/out" "$tmp/stored"; do
  expect "$file" "# a valid record of this model" "bStaple = 1" "bCollate = 1" "dmCollate = 1"
  agree "$file"
done

# A dialog left open ends through its own Cancel: the keystroke its OK
# refused ("60") leaves nothing behind ("6" was typed on the way).
cat >"$tmp/open.txt" <<'END'
select 12320 1
select 1286 "2-Sided Printing"
check 1288 on
dialog
  click 1240
  set 1362 "60"
  click 1
end
click 1052
click 1
END
reset
ph sheet "$P" --document --script "$tmp/open.txt" >"$tmp/out"
grep -q '^message box: caption "Warning", text "The value is out of range.' "$tmp/out"
expect "$tmp/out" "result: applied" "nBindingUp = 0" "nBindingDown = 0"

# The poster the Layout page chose is what the Basic page's manual zoom
# drops: one remembered value for both pages.
cat >"$tmp/poster.txt" <<'END'
select 12320 1
check 1779 on
select 1025 "Poster 2 x 2"
select 12320 0
click 1228
click 1
END
ph sheet "$P" --document --script "$tmp/poster.txt" >"$tmp/out"
expect "$tmp/out" "result: applied" "bScaleAuto = 0" "bNup = 0" "nNup = 7"

# A plain user edits his own printing preferences and keeps a private
# favourite (the sharing box off and closed to him); the printer sheet stays
# read-only for him, and the printer's defaults are not his to change.
ph user u1 --no-admin >/dev/null
cat >"$tmp/user.txt" <<'END'
state 1011
set 1011 "3"
select 12320 1
check 1289 on
dialog
  state 1904
  set 1901 "Mine"
  click 1
end
click 1133
click 1
END
ph --user u1 sheet "$P" --document --script "$tmp/user.txt" >"$tmp/out"
expect "$tmp/out" 'state 1011: exists 1, visible 1, enabled 1, check 0, selection -1, text "1"' \
  'state 1904: exists 1, visible 1, enabled 0, check 0, selection -1, text "Share with All Users"' \
  "result: applied" "nCopies = 3" "bRotate180 = 1" "byEasySetKind = 2" 'szEasySetName = "Mine"'
ph --user u1 settings show "$P" >"$tmp/stored"
expect "$tmp/stored" "# a valid record of this model" "nCopies = 3" "dmCopies = 3"
ph settings show "$P" >"$tmp/stored"
expect "$tmp/stored" "nCopies = 1"
printf 'select 12320 1\nstate 1106\nclick 2\n' >"$tmp/printer.txt"
ph --user u1 sheet "$P" --printer --snmp-port 9 --script "$tmp/printer.txt" >"$tmp/out"
grep -q '^state 1106: exists 1, visible 1, enabled 0,' "$tmp/out"

# A booklet the driver makes survives its own ticket: the standard duplex
# says two-sided, the private feature booklet.
ph settings export "$P" "$tmp/settings.txt" >/dev/null
sed -i 's/^nDuplex=1\r$/nDuplex=3\r/' "$tmp/settings.txt"
ph settings import "$P" "$tmp/settings.txt" >/dev/null
ph ticket "$P" >"$tmp/ticket.xml"
grep -q 'AllDocumentsContiguously"><psf:Option name="psk:TwoSidedLongEdge"' "$tmp/ticket.xml"
ph ticket-to-settings "$P" "$tmp/ticket.xml" --apply >"$tmp/back"
expect "$tmp/back" "nDuplex = 3"
ph ticket "$P" | grep -q 'PageZQdmDuplexType"><psf:Option name="ns0000:Booklet"'
echo ok

#!/usr/bin/env bash
# The Configure page in the real printer sheet: an installed option chosen and
# applied comes back in the stored "DevOption"; a user without the right to
# change the printer sees its inputs disabled and can still change pages. On
# a model whose rules forbid the post inserter without the finisher, installing
# it is refused and the combo and the stored record keep the old choice.
set -euo pipefail
printhost=$1
vpdc=$2
source "$(dirname "$0")/fresh_root.sh"
fresh_root
"$printhost" add-printer "tarvin 6275" --address 127.0.0.1 >/dev/null

# Nothing answers SNMP on the discard port: the page's silent query fails.
cat >"$tmp/configure.txt" <<'END'
state 1078
state 1081
select 1078 4
state 12321
select 1081 0
state 1078
state 1081
state 12321
snapshot configure-page
click 1
END
"$printhost" sheet "tarvin 6275" --printer --snmp-port 9 --script "$tmp/configure.txt" --snapshot "$tmp/png" >"$tmp/out"
grep -qx 'page 1: Configuration' "$tmp/out"
# The page opens on its first feature, the machine type, the combo at its setting.
grep -m2 -e '^state 1078: ' -e '^state 1081: ' "$tmp/out" | cut -d, -f5- | diff - <(printf '%s\n' ' selection 0, text ""' \
  ' selection 1, text "tarvin 6275"')
# Choosing an option is a change of the sheet: Apply comes on.
grep '^state 12321: ' "$tmp/out" | cut -d, -f1-3 | diff - <(printf '%s\n' 'state 12321: exists 1, visible 1, enabled 0' \
  'state 12321: exists 1, visible 1, enabled 1')
grep -qx 'state 1081: exists 1, visible 1, enabled 1, check 0, selection 0, text "Not Installed"' "$tmp/out"
grep -qx 'result: applied' "$tmp/out"
grep -qx 'DevOption.Option\[4\] = 0' "$tmp/out"
grep -qx 'DevOption.nEncPassphraseLen = 0' "$tmp/out"
test "$(head -c 4 "$tmp/png/configure-page.png" | tail -c 3)" = "PNG"

# Installed again: the next sheet shows the stored choice.
sed -i -e 's/select 1081 0/select 1081 1/' -e '/^snapshot/d' "$tmp/configure.txt"
"$printhost" sheet "tarvin 6275" --printer --snmp-port 9 --script "$tmp/configure.txt" >"$tmp/out"
grep -qx 'DevOption.Option\[4\] = 1' "$tmp/out"

"$printhost" user bob --no-admin >/dev/null
cat >"$tmp/bob.txt" <<'END'
state 1081
state 1062
state 1858
state 1841
state 1842
select 12320 1
select 12320 0
click 2
END
"$printhost" --user bob sheet "tarvin 6275" --printer --snmp-port 9 --script "$tmp/bob.txt" >"$tmp/out"
for id in 1081 1062 1858 1841 1842; do
  grep -q "^state $id: exists 1, visible 1, enabled 0," "$tmp/out" || { echo "enabled for bob: $id"; exit 1; }
done
grep -qx 'result: not applied' "$tmp/out"

# The refused change: the model's rules gain one that forbids the post
# inserter (list row 7) without the finisher, which this printer lacks.
driver="$PRINTHOST_ROOT/spool/drivers/x64/3"
"$vpdc" dump "$driver/psuiplug.VPD" >"$tmp/rules.txt"
cat >>"$tmp/rules.txt" <<'END'

rule: prohibit
target: OpPostInserter
value: OpPostInserter = EnaOpPostInserter
when: OpOutTray1 == DisOpOutTray1
cstmsg: 20
tooltip: 520
END
rm "$driver/psuiplug.VPD"  # may be a link to the build's file: never write through it
"$vpdc" compile -o "$driver/psuiplug.VPD" "$tmp/rules.txt" >/dev/null
cat >"$tmp/refused.txt" <<'END'
select 1078 7
select 1081 1
state 1078
state 1081
click 1
END
"$printhost" sheet "tarvin 6275" --printer --snmp-port 9 --script "$tmp/refused.txt" >"$tmp/out"
grep -q '^message box: caption "Conflicting Settings", ' "$tmp/out"
grep -qx 'state 1078: exists 1, visible 1, enabled 1, check 0, selection 7, text ""' "$tmp/out"
grep -qx 'state 1081: exists 1, visible 1, enabled 1, check 0, selection 0, text "Not Installed"' "$tmp/out"
grep -qx 'DevOption.Option\[7\] = 0' "$tmp/out"
echo ok

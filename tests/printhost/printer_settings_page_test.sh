#!/usr/bin/env bash
# The Settings page in the real printer sheet: each switch the page shows
# reaches the stored "DevOption" after Apply, the spooling switch (hidden on
# this sheet) keeps its value, a change the model's rules refuse comes back,
# and a user who may not change the printer finds every switch disabled and
# can still leave the page.
set -euo pipefail
printhost=$1
vpdc=$2
source "$(dirname "$0")/fresh_root.sh"
fresh_root
"$printhost" add-printer "tarvin 6275" --address 127.0.0.1 >/dev/null

# The stored record with the spooling switch and both authentication switches
# on: the page never shows them, so they must come back as they are.
value=$("$printhost" data get "tarvin 6275" DevOption)
hex=${value#binary:}
for at in 952 962 964; do hex=${hex:0:$((at * 2))}0100${hex:$((at * 2 + 4))}; done
"$printhost" data set "tarvin 6275" "DevOption=binary:$hex" >/dev/null

flags() { grep -E '^DevOption\.(EMFSpool|DisplayConstMsg|UseServerForm|FirstSheetAll|HardSecurityMode|bVerifyAuthBeforePrint|bAuthDialogAtPrint) = ' "$1"; }

# Nothing answers SNMP on the discard port: the Configure page's query fails.
cat >"$tmp/before.txt" <<'END'
select 12320 1
click 2
END
"$printhost" sheet "tarvin 6275" --printer --snmp-port 9 --script "$tmp/before.txt" >"$tmp/out"
grep -qx 'page 2: Settings' "$tmp/out"
flags "$tmp/out" >"$tmp/flags.before"
grep -qx 'DevOption.DisplayConstMsg = 0' "$tmp/flags.before"
grep -qx 'DevOption.UseServerForm = 0' "$tmp/flags.before"
grep -qx 'DevOption.EMFSpool = 1' "$tmp/flags.before"
grep -qx 'DevOption.bVerifyAuthBeforePrint = 1' "$tmp/flags.before"
grep -qx 'DevOption.bAuthDialogAtPrint = 1' "$tmp/flags.before"

cat >"$tmp/toggle.txt" <<'END'
select 12320 1
state 2266
state 1106
state 1238
state 1864
state 1863
state 1232
check 1106 on
check 1238 on
state 12321
snapshot settings-page
select 12320 0
select 12320 1
state 1106
state 1238
click 12321
click 2
END
"$printhost" sheet "tarvin 6275" --printer --snmp-port 9 --script "$tmp/toggle.txt" --snapshot "$tmp/png" >"$tmp/out"
grep -q '^state 2266: exists 1, visible 0,' "$tmp/out"
grep -q '^state 1864: exists 1, visible 0,' "$tmp/out"
grep -q '^state 1863: exists 1, visible 0,' "$tmp/out"
grep -q '^state 1232: exists 1, visible 0,' "$tmp/out"
grep -q '^state 12321: exists 1, visible 1, enabled 1,' "$tmp/out"
test "$(grep -c '^state 1106: exists 1, visible 1, enabled 1, check 1,' "$tmp/out")" = 1
test "$(grep -c '^state 1238: exists 1, visible 1, enabled 1, check 1,' "$tmp/out")" = 1
grep -qx 'DevOption.DisplayConstMsg = 1' "$tmp/out"
grep -qx 'DevOption.UseServerForm = 1' "$tmp/out"
# Everything else as it was.
flags "$tmp/out" | grep -v -e DisplayConstMsg -e UseServerForm >"$tmp/flags.after"
grep -v -e DisplayConstMsg -e UseServerForm "$tmp/flags.before" | diff - "$tmp/flags.after"
test "$(head -c 4 "$tmp/png/settings-page.png" | tail -c 3)" = "PNG"

# And back, with OK.
printf 'select 12320 1\ncheck 1106 off\ncheck 1238 off\nclick 1\n' >"$tmp/back.txt"
"$printhost" sheet "tarvin 6275" --printer --snmp-port 9 --script "$tmp/back.txt" >"$tmp/out"
grep -qx 'result: applied' "$tmp/out"
flags "$tmp/out" | diff "$tmp/flags.before" -

# A user who may not change the printer: every switch disabled; leaving the
# page and coming back writes the states it shows, which are the stored ones.
"$printhost" user bob --no-admin >/dev/null
cat >"$tmp/bob.txt" <<'END'
select 12320 1
state 1106
state 1238
select 12320 0
select 12320 1
click 2
END
"$printhost" --user bob sheet "tarvin 6275" --printer --snmp-port 9 --script "$tmp/bob.txt" >"$tmp/out"
test "$(grep -c '^state 1106: exists 1, visible 1, enabled 0, check 0,' "$tmp/out")" = 1
test "$(grep -c '^state 1238: exists 1, visible 1, enabled 0, check 0,' "$tmp/out")" = 1
grep -qx 'result: not applied' "$tmp/out"
flags "$tmp/out" | diff "$tmp/flags.before" -

# A rule that forbids the server's forms while constraint messages are shown:
# ticking the box is refused, the box and the stored record keep the old state.
driver="$PRINTHOST_ROOT/spool/drivers/x64/3"
"$vpdc" dump "$driver/psuiplug.VPD" >"$tmp/rules.txt"
cat >>"$tmp/rules.txt" <<'END'

rule: prohibit
target: UseServerForm
value: UseServerForm = UseServerFormOn
when: DisplayConstMsg == DisplayConstMsgOn
cstmsg: 20
tooltip: 520
END
rm "$driver/psuiplug.VPD"  # may be a link to the build's file: never write through it
"$vpdc" compile -o "$driver/psuiplug.VPD" "$tmp/rules.txt" >/dev/null
printf 'select 12320 1\ncheck 1106 on\nclick 1238\nstate 1238\nclick 1\n' >"$tmp/refused.txt"
"$printhost" sheet "tarvin 6275" --printer --snmp-port 9 --script "$tmp/refused.txt" >"$tmp/out"
grep -q '^message box: caption "Conflicting Settings", ' "$tmp/out"
grep -q '^state 1238: exists 1, visible 1, enabled 1, check 0,' "$tmp/out"
grep -qx 'DevOption.UseServerForm = 0' "$tmp/out"
echo ok

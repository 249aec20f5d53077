#!/usr/bin/env bash
# The Initialize page, added by the host after the plug-in's pages
# (--page 161): the switches reach the user's settings; OK in the user
# authentication and e-mail dialogs marks the sheet changed and the favourite
# "Untitled", Cancel changes nothing; Default changes the switches without
# marking the sheet changed; a stored access number the page cannot show does
# not keep the user on the page; a model without user authentication and
# e-mail notification leaves the favourites, the preview and Default.
set -euo pipefail
printhost=$1
vpdc=$2
source "$(dirname "$0")/fresh_root.sh"
fresh_root
"$printhost" add-printer "tarvin 6275" >/dev/null

# The switches, saved as a favourite and applied; the dialogs on top.
cat >"$tmp/flags.txt" <<'END'
select 12320 7
state 1867
check 1866 on
check 1218 on
state 1867
state 1233
dialog
  set 1901 "Auth"
  click 1
end
click 1133
click 12321
state 12321
state 1132
dialog
  click 2
end
click 1867
state 12321
state 1132
dialog
  check 1872 on
  set 1874 "alice"
  set 2028 "4711"
  click 1
end
click 1867
state 12321
state 1132
click 12321
dialog
  set 1880 "someone@example.com"
  click 1
end
click 1233
state 12321
snapshot initialize-page
click 1
END
"$printhost" sheet "tarvin 6275" --document --page 161 --script "$tmp/flags.txt" --snapshot "$tmp/png" >"$tmp/out"
grep -qx 'page 8: Initialize' "$tmp/out"
test "$(grep -c '^state 1867: exists 1, visible 1, enabled 0,' "$tmp/out")" = 1
test "$(grep -c '^state 1867: exists 1, visible 1, enabled 1,' "$tmp/out")" = 1
grep -q '^state 1233: exists 1, visible 1, enabled 1,' "$tmp/out"
# Applied, then the dialog's Cancel, OK, and after Apply the e-mail dialog's OK.
grep '^state 12321: ' "$tmp/out" | cut -d, -f3 >"$tmp/apply"
printf ' enabled 0\n enabled 0\n enabled 1\n enabled 1\n' | diff - "$tmp/apply"
grep '^state 1132: ' "$tmp/out" | sed 's/.*text //' >"$tmp/favourite"
printf '"Auth"\n"Auth"\n"Untitled"\n' | diff - "$tmp/favourite"
grep -qx 'result: applied' "$tmp/out"
test "$(head -c 4 "$tmp/png/initialize-page.png" | tail -c 3)" = "PNG"
"$printhost" settings show "tarvin 6275" >"$tmp/settings"
grep -qx 'byUserAuthentication = 1' "$tmp/settings"
grep -qx 'byEmailNotify = 1' "$tmp/settings"
grep -qx 'szUserName = "alice"' "$tmp/settings"
grep -qx 'szEmailAddress = "someone@example.com"' "$tmp/settings"

# The user's stored record with the access number "0001" (its checksum kept
# right): the record is the last 7288 bytes of the stored DEVMODE.
value=$("$printhost" reg get 'HKCU\Printers\DevModePerUser' "tarvin 6275")
hex=${value#binary:}
base=$(( ${#hex} / 2 - 7288 ))
at=$(( (base + 7166) * 2 ))
test "${hex:$at:10}" = "0000000000"
hex=${hex:0:$at}3030303100${hex:$((at + 10))}
sum_at=$(( (base + 7284) * 2 ))
le=${hex:$sum_at:8}
sum=$(( 0x${le:6:2}${le:4:2}${le:2:2}${le:0:2} + 0x30303130 ))
be=$(printf '%08x' $(( sum & 0xffffffff )))
hex=${hex:0:$sum_at}${be:6:2}${be:4:2}${be:2:2}${be:0:2}${hex:$((sum_at + 8))}
"$printhost" reg set 'HKCU\Printers\DevModePerUser' "tarvin 6275=binary:$hex" >/dev/null
"$printhost" settings show "tarvin 6275" >"$tmp/settings"
grep -qx 'szAccessNumber = "0001"' "$tmp/settings"

# The number's field is hidden: leaving the page is allowed and the number
# stays as stored. The new sheet shows the stored switches.
printf 'select 12320 7\nstate 1866\nstate 1218\nselect 12320 0\nstate 12320\nclick 1\n' >"$tmp/leave.txt"
"$printhost" sheet "tarvin 6275" --document --page 161 --script "$tmp/leave.txt" >"$tmp/out"
grep -q '^state 1866: exists 1, visible 1, enabled 1, check 1,' "$tmp/out"
grep -q '^state 1218: exists 1, visible 1, enabled 1, check 1,' "$tmp/out"
grep -q '^state 12320: exists 1, visible 1, enabled 1, check 0, selection 0,' "$tmp/out"
! grep -q '^message box:' "$tmp/out"
"$printhost" settings show "tarvin 6275" >"$tmp/settings"
grep -qx 'szAccessNumber = "0001"' "$tmp/settings"

# Default: the switches and the number from the default record, the sheet
# not marked changed.
printf 'select 12320 7\nclick 1032\nstate 12321\nstate 1866\nstate 1218\nstate 1867\nclick 1\n' >"$tmp/default.txt"
"$printhost" sheet "tarvin 6275" --document --page 161 --script "$tmp/default.txt" >"$tmp/out"
grep -q '^state 12321: exists 1, visible 1, enabled 0,' "$tmp/out"
grep -q '^state 1866: exists 1, visible 1, enabled 1, check 0,' "$tmp/out"
grep -q '^state 1218: exists 1, visible 1, enabled 1, check 0,' "$tmp/out"
grep -q '^state 1867: exists 1, visible 1, enabled 0,' "$tmp/out"
"$printhost" settings show "tarvin 6275" >"$tmp/settings"
grep -qx 'byUserAuthentication = 0' "$tmp/settings"
grep -qx 'szAccessNumber = ""' "$tmp/settings"

# A model without user authentication and e-mail notification.
driver="$PRINTHOST_ROOT/spool/drivers/x64/3"
"$vpdc" dump "$driver/devproc.VPD" >"$tmp/model.txt"
sed -i -e 's/^UserAuthentication = Enable$/UserAuthentication = Disable/' \
  -e 's/^EmailNotify = Enable$/EmailNotify = Disable/' "$tmp/model.txt"
rm "$driver/devproc.VPD"  # may be a link to the build's file: never write through it
"$vpdc" compile -o "$driver/devproc.VPD" "$tmp/model.txt" >/dev/null
printf 'select 12320 7\n' >"$tmp/bare.txt"
for id in 1866 1867 1229 1220 1875 1218 1233 1132 1133 1235 1130 1032; do echo "state $id" >>"$tmp/bare.txt"; done
echo "click 2" >>"$tmp/bare.txt"
"$printhost" sheet "tarvin 6275" --document --page 161 --script "$tmp/bare.txt" >"$tmp/out"
for id in 1866 1867 1229 1220 1875 1218 1233; do
  grep -q "^state $id: exists 1, visible 0," "$tmp/out" || { echo "shown: $id"; exit 1; }
done
grep -q "^state 1235: exists 1, visible 1," "$tmp/out"
for id in 1132 1133 1130 1032; do
  grep -q "^state $id: exists 1, visible 1, enabled 1," "$tmp/out" || { echo "not usable: $id"; exit 1; }
done
echo ok

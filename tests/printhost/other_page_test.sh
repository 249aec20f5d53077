#!/usr/bin/env bash
# The Other page in the real document sheet: e-mail notification without an
# address keeps the page (the warning printed, the page still current), an
# address and OK store both, the settings and the job ticket carry them, the
# version dialog shows the versions, and Default takes both back. Snapshots
# of the page and of the dialog are written on the way.
set -euo pipefail
printhost=$1
source "$(dirname "$0")/fresh_root.sh"
fresh_root
"$printhost" add-printer "tarvin 6275" >/dev/null

cat >"$tmp/notify.txt" <<'END'
select 12320 6
check 1218 on
set 1880 ""
select 12320 0
state 12320
state 1880
set 1880 "someone@example.com"
snapshot other-page
dialog
  snapshot version
  read 1170
  read 2227
  click 2265
end
click 1865
click 1
END
"$printhost" sheet "tarvin 6275" --document --script "$tmp/notify.txt" --snapshot "$tmp/png" >"$tmp/out"
grep -qx 'state 12320: exists 1, visible 1, enabled 1, check 0, selection 6, text ""' "$tmp/out"
grep -qx 'state 1880: exists 1, visible 1, enabled 1, check 0, selection -1, text ""' "$tmp/out"
grep -qx 'message box: caption "Warning", text "This item cannot be left empty. \\nEnter the e-mail address to notify.", answer ok' "$tmp/out"
test "$(grep -c '^message box:' "$tmp/out")" = 1
grep -qx '1170: Version 1.2.6' "$tmp/out"
grep -q '^Model data	: 6\.6\.6\.6\.5$' "$tmp/out"
grep -qx 'result: applied' "$tmp/out"
for name in other-page version; do test "$(head -c 4 "$tmp/png/$name.png" | tail -c 3)" = "PNG"; done

"$printhost" settings show "tarvin 6275" >"$tmp/settings"
grep -qx 'byEmailNotify = 1' "$tmp/settings"
grep -qx 'szEmailAddress = "someone@example.com"' "$tmp/settings"
"$printhost" ticket "tarvin 6275" >"$tmp/ticket"
grep -q '<psf:Feature name="ns0000:JobZQdmEmailNotify"><psf:Option name="ns0000:ON"/>' "$tmp/ticket"
grep -q 'name="ns0000:JobZQdmEmailAddress"' "$tmp/ticket"
grep -q '<psf:Value xsi:type="xsd:string">someone@example.com</psf:Value>' "$tmp/ticket"

# Default takes the notification and the address back.
printf 'select 12320 6\nclick 1032\nstate 1218\nread 1880\nclick 1\n' >"$tmp/default.txt"
"$printhost" sheet "tarvin 6275" --document --script "$tmp/default.txt" >"$tmp/out"
grep -qx 'state 1218: exists 1, visible 1, enabled 1, check 0, selection -1, text "E-mail Notification..."' "$tmp/out"
grep -qx '1880: ' "$tmp/out"
grep -qx 'result: applied' "$tmp/out"
"$printhost" settings show "tarvin 6275" >"$tmp/settings"
grep -qx 'byEmailNotify = 0' "$tmp/settings"
grep -qx 'szEmailAddress = ""' "$tmp/settings"
"$printhost" ticket "tarvin 6275" >"$tmp/ticket"
grep -q '<psf:Feature name="ns0000:JobZQdmEmailNotify"><psf:Option name="ns0000:OFF"/>' "$tmp/ticket"
! grep -q 'someone@example.com' "$tmp/ticket"
echo ok

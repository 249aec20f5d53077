#!/usr/bin/env bash
# The Stamp page's overlays in the real document sheet: a form made by the
# form-create job stands in the user's host form list; the user turns
# Overlay on, chooses "file.vfo (name)", opens Overlay Information (its
# details read, odd pages, in front), OK, then OK on the sheet. The settings
# and the job ticket carry the overlay; snapshots of the page and the dialog
# are written on the way.
set -euo pipefail
printhost=$1

source "$(dirname "$0")/../xps/print_root.sh"
setup_print_root
"$printhost" --root "$root" user alice >/dev/null
alice="$root/users/alice"
mkdir -p "$alice"
form="$alice/Letterhead.vfo"

# The form-create job stores its first page as the form and prints nothing;
# the sheet's user (the root's own) lists it.
"$PRINTHOST_MAKE_TICKET" -o "$tmp/create.xml" JobZQdmOverlayCreate=ON "JobZQdmOverlayFileName.Ref=$form" \
  JobZQdmOverlayOverlayName.Ref=Letterhead
printf 'dialog\n  set 1152 "%s"\n  click 1\nend\n' "$form" >"$tmp/form.script"
status=0
"$printhost" --root "$root" --user alice print "tarvin 6275" "$tmp/fx/good/eight.xps" -o "$tmp/out.xps" \
  --ticket "$tmp/create.xml" --script "$tmp/form.script" 2>"$tmp/err" || status=$?
[ "$status" = 3 ] || { echo "create job: exit status $status"; cat "$tmp/err"; exit 1; }
test -s "$form"

key='HKCU\Software\ARVELON\ARVELON tarvin 6275 PS\tarvin 6275'
"$printhost" --root "$root" reg set "$key" "Form1=sz:$form" >/dev/null
"$printhost" --root "$root" reg set "$key" FormCount=dword:1 >/dev/null

cat >"$tmp/overlay.txt" <<'END'
select 12320 4
check 1205 on
select 1326 "Letterhead.vfo (Letterhead)"
state 1205
state 1326
dialog
  snapshot overlay-info
  read 1436
  select 1272 "Odd Pages"
  select 1275 "In Front of the Document"
  state 1272
  state 1275
  click 1
end
click 1279
snapshot stamp-overlays
click 1
END
"$printhost" --root "$root" sheet "tarvin 6275" --document --script "$tmp/overlay.txt" \
  --snapshot "$tmp/png" >"$tmp/out"
grep -qx 'state 1205: exists 1, visible 1, enabled 1, check 1, selection -1, text "Overlay"' "$tmp/out" ||
  { cat "$tmp/out"; exit 1; }
grep -q '^state 1326: exists 1, visible 1, enabled 1, check 0, selection 0,' "$tmp/out" || { cat "$tmp/out"; exit 1; }
grep -q '^1436: Overlay Name:	Letterhead' "$tmp/out" || { cat "$tmp/out"; exit 1; }
grep -q "File Name:	Letterhead.vfo" "$tmp/out"
grep -q "Paper Size:	" "$tmp/out"
grep -qx 'state 1272: exists 1, visible 1, enabled 1, check 0, selection 3, text "Odd Pages"' "$tmp/out"
grep -qx 'result: applied' "$tmp/out"
for png in overlay-info stamp-overlays; do
  test "$(head -c 4 "$tmp/png/$png.png" | tail -c 3)" = "PNG"
done

"$printhost" --root "$root" settings show "tarvin 6275" >"$tmp/settings"
for line in 'bOverlay = 1' 'nFormListPos = 0' 'nOverlay = 5' 'nFormLaying = 1'; do
  grep -qx "$line" "$tmp/settings" || { echo "missing: $line"; cat "$tmp/settings"; exit 1; }
done
"$printhost" --root "$root" ticket "tarvin 6275" >"$tmp/ticket"
for feature in 'JobZQdmOverlayPrint"><psf:Option name="[a-z0-9]*:ON"' \
  'JobZQdmOverlayPrintPages"><psf:Option name="[a-z0-9]*:OddPage"' \
  'JobZQdmOverlayPrintPlacement"><psf:Option name="[a-z0-9]*:Front"'; do
  grep -q "$feature" "$tmp/ticket" || { echo "missing: $feature"; grep -o 'JobZQdmOverlay[^/]*' "$tmp/ticket"; exit 1; }
done
echo ok

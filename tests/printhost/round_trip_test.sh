#!/usr/bin/env bash
# The settings a user of a freshly added printer is given come back unchanged
# from a trip through the driver's PrintTicket (printhost ticket, then
# ticket-to-settings), under locales of other papers, units and code pages.
# A Japanese user's department name in double-byte characters, read from an
# INI file in the locale's code page, is stored by the personal-information
# import and shown back.
set -euo pipefail
printhost=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
root="$tmp/root"
"$printhost" init --root "$root" >/dev/null
"$printhost" --root "$root" add-printer P >/dev/null

for locale in en-US en-GB ja-JP; do
  ph() { "$printhost" --root "$root" --locale "$locale" "$@"; }
  ph settings show P > "$tmp/$locale.show"
  ph ticket P > "$tmp/$locale.xml"
  ph ticket-to-settings P "$tmp/$locale.xml" > "$tmp/$locale.back"
  # The model's grey watermark comes back as a ticket's custom colour is
  # stored, 0xFF above the same blue, green and red; the checksum covers it,
  # and the record that comes back is valid.
  diff <(sed '/^WmkInfo.crColor = /d;/^dwChecksum = /d' "$tmp/$locale.show") \
    <(sed '/^WmkInfo.crColor = /d;/^dwChecksum = /d' "$tmp/$locale.back") ||
    { echo "$locale: the settings changed on their way through the ticket"; exit 1; }
  colour() { sed -n 's/^WmkInfo.crColor = //p' "$1"; }
  [ $(($(colour "$tmp/$locale.back") & 0xFFFFFFFF)) = $(($(colour "$tmp/$locale.show") | 0xFF000000)) ] ||
    { echo "$locale: the watermark colour changed on its way through the ticket"; exit 1; }
  grep -q '^# a valid record of this model$' "$tmp/$locale.show"
  grep -q '^# a valid record of this model$' "$tmp/$locale.back"
done
# Letter and inches in the United States, A4 and millimetres elsewhere.
grep -q '^nPaperSize = 1$' "$tmp/en-US.show"
grep -q '^byUnitInUserDefPaper = 1$' "$tmp/en-US.show"
for locale in en-GB ja-JP; do
  grep -q '^nPaperSize = 9$' "$tmp/$locale.show"
  grep -q '^byUnitInUserDefPaper = 0$' "$tmp/$locale.show"
done

# "経理部" (accounting) in code page 932, as a Japanese user's editor saves it.
"$PRINTHOST_PYTHON" -c 'import sys; open(sys.argv[1], "wb").write("[PersonalInfo]\r\nZQSectionName=経理部\r\n".encode("cp932"))' \
  "$tmp/personal.ini"
"$printhost" --root "$root" --locale ja-JP settings personal P "$tmp/personal.ini"
"$printhost" --root "$root" --locale ja-JP settings show P > "$tmp/personal.show"
grep -q '^szDepartmentName = "経理部"$' "$tmp/personal.show" ||
  { grep '^szDepartmentName' "$tmp/personal.show"; echo "the department name did not come back"; exit 1; }
echo "round trip test passed"

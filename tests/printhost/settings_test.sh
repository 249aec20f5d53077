#!/usr/bin/env bash
# printhost settings show and device-caps end to end on a fresh root: the
# DEVMODE a user of a new printer is given comes from the driver's UI plug-in
# (public fields, then the model's default record with the paper and units of
# the user's locale), and so do the capabilities; --defaults shows the record
# uiproc resets to.
set -euo pipefail
printhost=$1
model_golden=$2
goldens=$3
source "$(dirname "$0")/fresh_root.sh"
fresh_root
"$printhost" add-printer "tarvin 6275" >/dev/null

"$printhost" settings show "tarvin 6275" | diff "$goldens/show_en-US.txt" -
"$printhost" --locale en-GB settings show "tarvin 6275" | diff "$goldens/show_en-GB.txt" -

# uiproc's reset record differs from the model data's only where the locale
# sets it (en-US measures in inches), and its checksum holds.
"$printhost" settings show "tarvin 6275" --defaults >"$tmp/defaults"
grep -q '^dmDeviceName = ' "$tmp/defaults"
sed -n '/^dwSize = /,$p' "$tmp/defaults" >"$tmp/record"
diff "$model_golden" "$tmp/record" >"$tmp/diff" || true
cat >"$tmp/expected" <<'END'
17c17
< byUnitInUserDefPaper = 0
---
> byUnitInUserDefPaper = 1
25c25
< byUnitOutUserDefPaper = 0
---
> byUnitOutUserDefPaper = 1
151c151
< byBindingUnit = 0
---
> byBindingUnit = 1
158c158
< byImageShiftUnit = 0
---
> byImageShiftUnit = 1
569c569
< dwChecksum = -1143529655
---
> dwChecksum = -1126621366
END
diff "$tmp/expected" "$tmp/diff"

"$printhost" device-caps "tarvin 6275" DC_PAPERS >"$tmp/papers"
printf '%s\n' 18 1 17 5 6 7 8 9 11 12 13 14 20 27 28 37 266 70 256 | diff - "$tmp/papers"
test "$("$printhost" device-caps "tarvin 6275" DC_PRINTRATE)" = "75"
test "$("$printhost" device-caps "tarvin 6275" DC_COPIES)" = "9999"
# The plug-in leaves the orientation to the host, which has no answer.
test "$("$printhost" device-caps "tarvin 6275" DC_ORIENTATION)" = "-1"

if "$printhost" device-caps "tarvin 6275" DC_NOTHING 2>"$tmp/err"; then echo "expected a failure"; exit 1; fi
grep -q "unknown capability DC_NOTHING; one of: DC_FIELDS DC_PAPERS" "$tmp/err"
if "$printhost" settings show "Nobody" 2>"$tmp/err"; then echo "expected a failure"; exit 1; fi
grep -q "no such printer" "$tmp/err"
if "$printhost" --locale xx-XX settings show "tarvin 6275" 2>"$tmp/err"; then echo "expected a failure"; exit 1; fi
grep -q "unknown locale xx-XX" "$tmp/err"

#!/usr/bin/env bash
# printhost settings show and device-caps end to end on a fresh root: the
# record a user of a new printer is given is the model's default record with
# the units the locale sets, and the capabilities come from uiproc.
set -euo pipefail
printhost=$1
golden=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export PRINTHOST_ROOT=$tmp/root
"$printhost" init >/dev/null
"$printhost" add-printer "tarvin 6275" >/dev/null

"$printhost" settings show "tarvin 6275" >"$tmp/show"
# en-US measures in inches; the record handed out carries the checksum of
# its own values.
diff "$golden" "$tmp/show" >"$tmp/diff" || true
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
< dwChecksum = -1302392463
---
> dwChecksum = -1285484174
END
diff "$tmp/expected" "$tmp/diff"
"$printhost" settings show "tarvin 6275" --defaults | diff "$tmp/show" -

"$printhost" device-caps "tarvin 6275" DC_PAPERS >"$tmp/papers"
printf '%s\n' 18 1 17 5 6 7 8 9 11 12 13 14 20 27 28 37 63 70 256 | diff - "$tmp/papers"
test "$("$printhost" device-caps "tarvin 6275" DC_PRINTRATE)" = "75"
test "$("$printhost" device-caps "tarvin 6275" DC_ORIENTATION)" = "90"

if "$printhost" device-caps "tarvin 6275" DC_NOTHING 2>"$tmp/err"; then echo "expected a failure"; exit 1; fi
grep -q "unknown capability DC_NOTHING; one of: DC_FIELDS DC_PAPERS" "$tmp/err"
if "$printhost" settings show "Nobody" 2>"$tmp/err"; then echo "expected a failure"; exit 1; fi
grep -q "no such printer" "$tmp/err"

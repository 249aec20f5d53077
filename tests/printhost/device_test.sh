#!/usr/bin/env bash
# printhost device end to end: devproc's address answer by the printer's port
# and by a manual address, and the trays, duplex and staple answers of the
# model's installed-option defaults.
set -euo pipefail
printhost=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export PRINTHOST_ROOT=$tmp/root
"$printhost" init >/dev/null
"$printhost" add-printer "tarvin 6275" >/dev/null
"$printhost" add-printer "Office" --address 10.0.0.5 >/dev/null

test "$("$printhost" device "tarvin 6275" address)" = "127.0.0.1"
test "$("$printhost" device "Office" address)" = "10.0.0.5"
test "$("$printhost" device "tarvin 6275" --address printer.example address)" = "printer.example"

"$printhost" device "tarvin 6275" bins >"$tmp/bins"
cat >"$tmp/expected" <<'END'
7 Auto Select
257 Tray 1
258 Tray 2
259 Tray 3
260 Tray 4
4 Bypass Tray
duplex 1
staple 0
END
diff "$tmp/expected" "$tmp/bins"

if "$printhost" device "Nobody" address 2>"$tmp/err"; then echo "expected a failure"; exit 1; fi
grep -q "no such printer" "$tmp/err"
if "$printhost" device "tarvin 6275" fly 2>"$tmp/err"; then echo "expected a usage error"; exit 1; fi
grep -q "usage" "$tmp/err"

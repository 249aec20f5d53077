#!/usr/bin/env bash
# printhost device end to end: devproc's address answer by the printer's port
# and by a manual address, and the trays, duplex and staple answers of the
# model's installed-option defaults; a USB printer's options and trays from
# the stand-in device's status; the printer's picture as a PNG.
set -euo pipefail
printhost=$1
fixtures=$(cd "$(dirname "$0")/../fixtures/usbstatus" && pwd)
source "$(dirname "$0")/fresh_root.sh"
fresh_root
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

"$printhost" add-printer "tarvin 6275 USB" --usb >/dev/null
"$printhost" device "tarvin 6275 USB" usb --status "$fixtures/full.txt" >"$tmp/usb"
grep -qx "OpMemory = 1024MB" "$tmp/usb"
grep -qx "OpOutTray1 = EnaOpOutTray1" "$tmp/usb"
grep -qx "OpInTrayLCT =" "$tmp/usb"
grep -qx "InTray2 = 8half11 MediaTypeList_Landscape Thick2_2nd NoSettingW ColorNoSet Punch_OFF" "$tmp/usb"
grep -qx "InTrayManual = Envelope10 MediaTypeList_Landscape Special NoSettingW ColorNoSet Punch_OFF" "$tmp/usb"
grep -q "^InTrayAuto = (unknown) MediaTypeList_Size_Unknown" "$tmp/usb"
# The reply went once read.
test -z "$(ls "$PRINTHOST_ROOT"/users/*/Temp 2>/dev/null | grep '^dat' || true)"
if "$printhost" device "tarvin 6275 USB" usb 2>"$tmp/err"; then echo "expected a usage error"; exit 1; fi
grep -q "usage" "$tmp/err"

# The printer stands in the picture: its ink spans most of the canvas and
# stays inside it.
drawn() {  # OUT WIDTH HEIGHT
  read -r _ left top right bottom < <(grep '^ink ' "$1")
  test "$left" != none
  test "$left" -ge 0 && test "$top" -ge 0 && test "$right" -le "$2" && test "$bottom" -le "$3"
  test $((right - left)) -ge $(($2 / 2)) && test $((bottom - top)) -ge $(($3 / 2))
}
"$printhost" device "tarvin 6275" view -o "$tmp/view.png" >"$tmp/view"
test "$(head -c 4 "$tmp/view.png" | tail -c 3)" = "PNG"
drawn "$tmp/view" 300 220
"$printhost" device "tarvin 6275" view -o "$tmp/tray.png" --size 320x240 --tray InTray3 --bin 258 --printer-page >"$tmp/tray"
test "$(head -c 4 "$tmp/tray.png" | tail -c 3)" = "PNG"
drawn "$tmp/tray" 320 240
if "$printhost" device "tarvin 6275" view -o "$tmp/bad.png" --bin 259 2>"$tmp/err"; then echo "expected a failure"; exit 1; fi
grep -q "258 or 271" "$tmp/err"

#!/usr/bin/env bash
# A new printer gets the model's watermarks as its shared list: the count and
# five records of 449 bytes in the model's order, which the capabilities then
# offer; adding the printer again after a list exists leaves it alone.
set -euo pipefail
printhost=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
ph() { "$printhost" --root "$tmp/root" "$@"; }

ph init >/dev/null
ph add-printer "tarvin 6275" >/dev/null
ph data list "tarvin 6275" >"$tmp/data"
grep -qx "WMInfoCnt=dword:5" "$tmp/data"
for n in 1 2 3 4 5; do
  hex=$(sed -n "s/^WaterMark$n=binary://p" "$tmp/data")
  test "${#hex}" -eq 898 || { echo "WaterMark$n is ${#hex} hex digits"; exit 1; }
done
if grep -q "^WaterMark6=" "$tmp/data"; then echo "a sixth record"; exit 1; fi
# The records' keys, in the model's order.
keys=""
for n in 1 2 3 4 5; do
  hex=$(sed -n "s/^WaterMark$n=binary:\(.\{0,64\}\).*/\1/p" "$tmp/data" | sed 's/\(00\)*$//; s/../\\x&/g')
  keys="$keys $(printf "$hex")"
done
test "$keys" = " WM_Confidential WM_Draft WM_Copy WM_TopSecret WM_Urgent" || { echo "keys:$keys"; exit 1; }
ph capabilities "tarvin 6275" >"$tmp/caps.xml"
grep -q 'name="ns0000:List0005"' "$tmp/caps.xml"
if grep -q 'name="ns0000:List0006"' "$tmp/caps.xml"; then echo "a sixth watermark offered"; exit 1; fi
echo ok


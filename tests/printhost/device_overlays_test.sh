#!/usr/bin/env bash
# The device overlay dialogs in the real document sheet, on a model with
# host and device overlays, the device-login stand-in answering the
# printer's overlay list (3 "Letter", 5 "Report", 7 "Alpha"): "Print with a
# Form Stored on the Printer", the information button (3107) opens 3108;
# its front file button (3117) opens the list (3141), sorted by name, the
# second row chosen, OK; then OK. The settings carry the device overlay
# bytes and the user's key the new "Order"; both dialogs are snapshotted.
set -euo pipefail
printhost=$1
vpdc=$2
fake_devapiclient=$3
source "$(dirname "$0")/fresh_root.sh"
fresh_root
"$printhost" add-printer "tarvin 6275" >/dev/null
driver="$PRINTHOST_ROOT/spool/drivers/x64/3"
"$vpdc" dump "$driver/devproc.VPD" >"$tmp/model.txt"
sed -i 's/^Overlay_DlgType *=.*/Overlay_DlgType = SoftAndPrinter2Overlay/' "$tmp/model.txt"
rm "$driver/devproc.VPD"  # may be a link to the build's file: never write through it
"$vpdc" compile -o "$driver/devproc.VPD" "$tmp/model.txt" >/dev/null
ln -s "$fake_devapiclient" "$driver/devapiclient.so"

# DevOption: the device at 127.0.0.1, its answers taken when asked.
devoption=$("$PRINTHOST_PYTHON" - <<'PY'
b = bytearray(972)
b[560:562] = (1).to_bytes(2, "little")
b[562] = 2
for i, c in enumerate("127.0.0.1"):
    b[564 + 2 * i] = ord(c)
print(b.hex())
PY
)
"$printhost" data set "tarvin 6275" "DevOption=binary:$devoption" >/dev/null
"$PRINTHOST_PYTHON" - "$tmp/overlays.bin" <<'PY'
import struct, sys
b = bytearray(4 + 100 * 184)
rows = [(3, "Letter"), (5, "Report"), (7, "Alpha")]
b[0:2] = struct.pack("<h", len(rows))
for i, (n, name) in enumerate(rows):
    at = 4 + i * 184
    b[at:at + 4] = struct.pack("<I", n)
    b[at + 4] = 1
    def put(off, s): b[at + off:at + off + len(s)] = s.encode()
    put(5, name); put(37, "A4"); put(69, "Sef"); put(101, "Black")
    b[at + 134:at + 136] = struct.pack("<h", 2026); put(136, "12"); put(144, "16"); put(152, "Dpi600x600")
open(sys.argv[1], "wb").write(b)
PY
export FAKE_DEVAPI_OVERLAYS=$tmp/overlays.bin

cat >"$tmp/device.txt" <<'END'
select 12320 4
check 3103 on
select 3104 2
dialog
  check 3126 on
  dialog
    column 3143 1
    select 3143 1
    snapshot overlay-list-3141
    click 1
  end
  click 3117
  state 3116
  snapshot device-overlays-3108
  click 1
end
click 3107
click 1
END
"$printhost" sheet "tarvin 6275" --document --script "$tmp/device.txt" --snapshot "$tmp/png" >"$tmp/out"
grep -qx 'state 3116: exists 1, visible 1, enabled 1, check 0, selection 1, text "Overlay 3"' "$tmp/out" ||
  { cat "$tmp/out"; exit 1; }
grep -qx 'result: applied' "$tmp/out"
for png in overlay-list-3141 device-overlays-3108; do
  test "$(head -c 4 "$tmp/png/$png.png" | tail -c 3)" = "PNG"
done

"$printhost" settings show "tarvin 6275" >"$tmp/settings"
for line in 'DevOvlInfo.bDevOvlSurfacePrint = 1' 'DevOvlInfo.DevOvlSurface.nDevOvlNo = 3' \
  'DevOvlInfo.bDevOvlBackPrint = 1' 'DevOvlInfo.DevOvlBack.nDevOvlNo = 3'; do
  grep -qx "$line" "$tmp/settings" || { echo "missing: $line"; grep DevOvl "$tmp/settings"; exit 1; }
done
# The name order: the device's starred names first.
key='HKCU\Software\ARVELON\ARVELON tarvin 6275 PS\tarvin 6275\DevOvlDevFile'
"$printhost" reg get "$key" Order >"$tmp/order"
grep -q '^binary:070000000300000005000000' "$tmp/order" || { cat "$tmp/order"; exit 1; }
echo ok

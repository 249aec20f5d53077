#!/usr/bin/env bash
# The overlay form management dialog in the real document sheet, asking a
# printer served by snmpd (two forms on its hard disk and memory card) on a
# model whose overlay forms live in the printer: Stamp/Composition page,
# Overlay Information (195), Manage Form File (127). The user's list holds
# one of the forms already; the other is added, a hand-made one too, and the
# stored rows come back through "reg list". Skipped (exit 77) without snmpd.
set -euo pipefail
printhost=$1
vpdc=$2
snmpd=$(PATH=$PATH:/usr/sbin:/sbin command -v snmpd || true)
if [ -z "$snmpd" ]; then echo "snmpd is not installed"; exit 77; fi
tmp=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill -TERM "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
export PRINTHOST_ROOT=$tmp/root
port=$("$PRINTHOST_PYTHON" -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$tmp/mibs"
ovl=.1.3.6.1.4.1.47193.1.1.1.1.6.12.1.1
cat >"$tmp/snmpd.conf" <<END
agentAddress udp:127.0.0.1:$port
rocommunity public 127.0.0.1
sysDescr ARVELON tarvin 6275
sysObjectID .1.3.6.1.4.1.47193.1.1
override $ovl.2.1.1 integer 2
override $ovl.3.1.1 octet_str HD/INVOICE.OVL
override $ovl.4.1.1 octet_str Invoice
override $ovl.2.1.2 integer 2
override $ovl.3.1.2 octet_str CF/LETTER.OVL
override $ovl.4.1.2 octet_str Letterhead
END
MIBS= MIBDIRS=$tmp/mibs SNMP_PERSISTENT_DIR=$tmp/persist HOME=$tmp \
  "$snmpd" -f -C -c "$tmp/snmpd.conf" -Lf "$tmp/snmpd.log" -p "$tmp/snmpd.pid" \
  -I override,system_mib,vacm_conf,vacm_vars &
pid=$!
for _ in $(seq 200); do
  grep -q "NET-SNMP version" "$tmp/snmpd.log" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || { echo "snmpd stopped:"; cat "$tmp/snmpd.log"; exit 77; }
  sleep 0.05
done

"$printhost" init >/dev/null
"$printhost" add-printer "tarvin 6275" --address 127.0.0.1 >/dev/null
driver="$PRINTHOST_ROOT/spool/drivers/x64/3"
"$vpdc" dump "$driver/devproc.VPD" >"$tmp/model.txt"
sed -i 's/^Overlay_DlgType *=.*/Overlay_DlgType = PrinterOverlay/' "$tmp/model.txt"
rm "$driver/devproc.VPD"  # may be a link to the build's file: never write through it
"$vpdc" compile -o "$driver/devproc.VPD" "$tmp/model.txt" >/dev/null
key='HKCU\Software\ARVELON\ARVELON tarvin 6275 PS\tarvin 6275'
"$printhost" reg set "$key" 'Form1=sz:INVOICE.OVL,Stored name,0' FormCount=dword:1 >/dev/null

cat >"$tmp/manage.txt" <<'END'
select 12320 4
dialog
  dialog
    snapshot manager-127
    click 1565
    click 1569
    set 1572 "HAND.OVL"
    set 1574 "By hand"
    state 1568
    click 1
  end
  click 1143
  click 1
end
click 1279
click 1
END
"$printhost" sheet "tarvin 6275" --document --snmp-port "$port" --script "$tmp/manage.txt" --snapshot "$tmp/png" \
  >"$tmp/out"
# After Add All and New the driver list holds three rows, the last chosen.
grep -qx 'state 1568: exists 1, visible 1, enabled 1, check 0, selection 2, text ""' "$tmp/out" ||
  { cat "$tmp/out"; exit 1; }
grep -qx 'result: applied' "$tmp/out"
test "$(head -c 4 "$tmp/png/manager-127.png" | tail -c 3)" = "PNG"

"$printhost" reg list "$key" >"$tmp/rows"
for row in 'FormCount=dword:3' 'Form1=sz:INVOICE.OVL,Stored name,0' 'Form2=sz:LETTER.OVL,Letterhead,3' \
  'Form3=sz:HAND.OVL,By hand,0'; do
  grep -qx "$row" "$tmp/rows" || { echo "missing: $row"; cat "$tmp/rows"; exit 1; }
done
echo ok

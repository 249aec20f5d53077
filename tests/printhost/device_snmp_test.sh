#!/usr/bin/env bash
# printhost device over SNMP end to end: a printer added with the address of
# this machine, and snmpd on a free UDP port of 127.0.0.1 serving the
# printer's options and toner levels. Skipped (exit 77) without snmpd.
set -euo pipefail
printhost=$1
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
cat >"$tmp/snmpd.conf" <<END
agentAddress udp:127.0.0.1:$port
rocommunity public 127.0.0.1
sysDescr ARVELON tarvin 6275
sysObjectID .1.3.6.1.4.1.47193.1.1
override .1.3.6.1.2.1.25.2.3.1.5.1 integer 512
override .1.3.6.1.2.1.25.2.3.1.2.2 object_id .1.3.6.1.2.1.25.2.1.4
override .1.3.6.1.2.1.43.8.2.1.2.1.3 integer 4
override .1.3.6.1.2.1.43.13.4.1.2.1.2 integer 1
override .1.3.6.1.2.1.43.11.1.1.8.1.1 integer 1000
override .1.3.6.1.2.1.43.11.1.1.9.1.1 integer 800
override .1.3.6.1.2.1.43.11.1.1.8.1.2 integer 1000
override .1.3.6.1.2.1.43.11.1.1.9.1.2 integer 455
override .1.3.6.1.2.1.43.11.1.1.8.1.3 integer 1000
override .1.3.6.1.2.1.43.11.1.1.9.1.3 integer 1000
override .1.3.6.1.2.1.43.11.1.1.8.1.4 integer 2000
override .1.3.6.1.2.1.43.11.1.1.9.1.4 integer 100
override .1.3.6.1.2.1.43.11.1.1.8.1.8 integer 1
override .1.3.6.1.2.1.43.11.1.1.9.1.8 integer 1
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

test "$("$printhost" device "tarvin 6275" --snmp-port "$port" access)" = "access = yes"

"$printhost" device "tarvin 6275" --snmp-port "$port" options >"$tmp/options"
cat >"$tmp/expected" <<'END'
OpMachine = OpMachine1
OpInTray3 = EnaOpInTray3
OpInTray4 = DisOpInTray4
OpInTrayLCT =
OpDuplex = EnaOpDuplex
OpOutTray1 = DisOpOutTray1
OpHolePunch =
OpPostInserter =
OpMemory = 512MB
OpHDD = EnaOpHDD
DevUserAuthentication =
DevAccountTrack =
OpFixSecurePrint =
END
diff "$tmp/expected" "$tmp/options"

"$printhost" device "tarvin 6275" --snmp-port "$port" supplies >"$tmp/supplies"
cat >"$tmp/expected" <<'END'
Consumable1 = none
Consumable2 = 80%
Consumable3 = 46%
Consumable4 = 100%
Consumable5 = 5%
Consumable6 = listed
Consumable7 = listed
Consumable8 = listed
Consumable9 = listed
Consumable10 = listed
Consumable11 = state 3
Consumable12 = listed
END
diff "$tmp/expected" "$tmp/supplies"

"$printhost" device "tarvin 6275" --snmp-port "$port" forms --selector 0 >"$tmp/forms"
test "$(cat "$tmp/forms")" = "count = 0"

# Nothing listens on the next free port: the query fails and names the error.
free=$("$PRINTHOST_PYTHON" -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
if "$printhost" device "tarvin 6275" --snmp-port "$free" forms 2>"$tmp/err"; then echo "expected a failure"; exit 1; fi
grep -q "MIB_OverlayRequest failed: last error -1 (send or receive failed)" "$tmp/err"
if "$printhost" device "tarvin 6275" --snmp-port "$free" options 2>"$tmp/err"; then echo "expected a failure"; exit 1; fi
grep -q "DDProc_GetPrinterInfo_MIB failed: last error -1" "$tmp/err"
if "$printhost" device "tarvin 6275" --snmp-port 0 access 2>"$tmp/err"; then echo "expected a usage error"; exit 1; fi
if "$printhost" device "tarvin 6275" supplies --selector 1 2>"$tmp/err"; then echo "expected a usage error"; exit 1; fi
grep -q usage "$tmp/err"

if grep Error "$tmp/snmpd.log"; then echo "snmpd logged errors"; exit 1; fi

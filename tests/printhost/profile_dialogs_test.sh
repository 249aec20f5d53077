#!/usr/bin/env bash
# The colour setting dialog (colour matching "Custom") in the real document
# sheet with the real devproc: Manage Profiles opens the profile management
# dialog, which asks snmpd on a free UDP port of 127.0.0.1 for the printer's
# profiles; one RGB and one destination profile moved and OK store the lists
# and the colour dialog offers them. Cancel in the profile dialog stores
# nothing. The Download Manager button starts the program its App Paths
# entry names. Without devproc.so the colour dialog still ends by OK and
# Cancel. Skipped (exit 77) without snmpd.
set -euo pipefail
printhost=$1
snmpd=$(PATH=$PATH:/usr/sbin:/sbin command -v snmpd || true)
if [ -z "$snmpd" ]; then echo "snmpd is not installed"; exit 77; fi
tmp=$(mktemp -d)
pid=""
cleanup() {
  status=$?
  if [ $status -ne 0 ] && [ -f "$tmp/out" ]; then cat "$tmp/out"; fi
  if [ -n "$pid" ]; then kill -TERM "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
export PRINTHOST_ROOT=$tmp/root
port=$("$PRINTHOST_PYTHON" -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$tmp/mibs"
t=.1.3.6.1.4.1.47193.1.1.1.1.6.13.1.1
cat >"$tmp/snmpd.conf" <<END
agentAddress udp:127.0.0.1:$port
rocommunity public 127.0.0.1
sysDescr ARVELON tarvin 6275
sysObjectID .1.3.6.1.4.1.47193.1.1
override $t.4.1.1 octet_str "office.icc"
override $t.3.1.1 octet_str "Office"
override $t.2.1.1 integer 4
override $t.5.1.1 integer 1
override $t.6.1.1 integer 6
override $t.4.1.2 octet_str "gloss.icc"
override $t.3.1.2 octet_str "Gloss"
override $t.2.1.2 integer 4
override $t.5.1.2 integer 3
override $t.6.1.2 integer 10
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
"$printhost" device "tarvin 6275" --snmp-port "$port" profiles >"$tmp/profiles"
grep -q "office.icc" "$tmp/profiles"

# Add Sel on both tabs, OK; the colour dialog then lists the new rows.
cat >"$tmp/manage.txt" <<'END'
select 12320 5
select 1028 "Custom"
dialog
  dialog
    state 1533
    select 1533 0
    click 1534
    snapshot manage-profiles-rgb
    select 1531 1
    select 1533 0
    click 1534
    snapshot manage-profiles-destination
    click 1
  end
  click 1528
  select 1504 "office.icc (Office) Hard Disk"
  select 1599 "gloss.icc (Gloss) Hard Disk"
  snapshot colour-setting
  click 2
end
click 1007
click 2
END
"$printhost" sheet "tarvin 6275" --document --snmp-port "$port" --script "$tmp/manage.txt" --snapshot "$tmp/png" \
  >"$tmp/out"
for name in manage-profiles-rgb manage-profiles-destination colour-setting; do
  test "$(head -c 4 "$tmp/png/$name.png" | tail -c 3)" = "PNG"
done
if [ -n "${PRINTHOST_SNAPSHOT_DIR:-}" ]; then cp "$tmp"/png/*.png "$PRINTHOST_SNAPSHOT_DIR"/; fi
"$printhost" reg list 'HKCU\Software\ARVELON' >"$tmp/drivers"
driver=$(head -n 1 "$tmp/drivers" | tr -d '[]')
lists="HKCU\\Software\\ARVELON\\$driver\\tarvin 6275\\Printer Resident"
"$printhost" reg list "$lists\\RGB Source Profiles" >"$tmp/reg"
"$printhost" reg list "$lists\\Destination Profiles" >>"$tmp/reg"
grep -qx 'RGBScNum=dword:1' "$tmp/reg"
grep -qx 'DESTiNum=dword:1' "$tmp/reg"

# Cancel after a move writes nothing.
cat >"$tmp/cancel.txt" <<'END'
select 12320 5
select 1028 "Custom"
dialog
  dialog
    select 1531 1
    state 1533
    click 2
  end
  click 1528
  click 2
end
click 1007
click 2
END
"$printhost" sheet "tarvin 6275" --document --snmp-port "$port" --script "$tmp/cancel.txt" >"$tmp/out"
"$printhost" reg list "$lists\\RGB Source Profiles" >"$tmp/reg2"
"$printhost" reg list "$lists\\Destination Profiles" >>"$tmp/reg2"
diff "$tmp/reg" "$tmp/reg2"

# The download manager: a program its App Paths entry names.
mkdir -p "$tmp/dlm"
printf '#!/bin/sh\ntouch "%s"\n' "$tmp/started" >"$tmp/dlm/PRFAGENT.EXE"
chmod +x "$tmp/dlm/PRFAGENT.EXE"
"$printhost" reg set 'HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\App Paths\PRFAGENT.EXE' \
  "Path=sz:$tmp/dlm" >/dev/null
cat >"$tmp/dlm.txt" <<'END'
select 12320 5
select 1028 "Custom"
dialog
  state 1393
  click 1393
  click 2
end
click 1007
click 2
END
"$printhost" sheet "tarvin 6275" --document --script "$tmp/dlm.txt" >"$tmp/out"
grep -q '^state 1393: exists 1, visible 1, enabled 1,' "$tmp/out"
for _ in $(seq 100); do [ -f "$tmp/started" ] && break; sleep 0.05; done
test -f "$tmp/started"

# Without devproc the dialog is empty, but OK and Cancel end it.
find "$PRINTHOST_ROOT" -name devproc.so -delete
cat >"$tmp/bare.txt" <<'END'
select 12320 5
select 1028 "Custom"
dialog
  click 2
end
click 1007
dialog
  click 1
end
click 1007
click 1
END
"$printhost" sheet "tarvin 6275" --document --script "$tmp/bare.txt" >"$tmp/out"
grep -qx 'result: applied' "$tmp/out"
echo ok

#!/usr/bin/env bash
# printhost device-address end to end on a fresh root: the port monitor's own
# answer, the registry of the well-known monitors, IPP port names of network
# printers and a Web Services for Devices port traced to its device entry.
set -euo pipefail
printhost=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export PRINTHOST_ROOT=$tmp/root
ph() { "$printhost" "$@"; }
ports='HKLM\System\CurrentControlSet\Control\Print\Monitors'
ph init >/dev/null

# A monitor in no table: only the monitor's answer knows its address.
ph add-printer Plain --monitor "Vendor Monitor" --port VM_1 >/dev/null
ph reg set "$ports\\Vendor Monitor\\Ports\\VM_1" "IPAddress=sz:198.51.100.42" >/dev/null
test "$(ph device-address Plain)" = "198.51.100.42"

# An LPR port's "Server Name": only the registry search finds it.
ph add-printer Lpr --monitor "LPR Port" --port LPR_1 >/dev/null
ph reg set "$ports\\LPR Port\\Ports\\LPR_1" "Server Name=sz:lpr.test" >/dev/null
test "$(ph device-address Lpr)" = "lpr.test"

# IPP port names of network printers.
ph add-printer Ipp --monitor "IPP Monitor" --port "http://host.test:631/ipp/print" --network >/dev/null
test "$(ph device-address Ipp)" = "host.test:631"
ph add-printer Cups --monitor "IPP Monitor" --port "http://host.test:631/printers/x" --network >/dev/null
ph add-printer LocalIpp --monitor "IPP Monitor" --port "http://host.test:631/ipp/local" >/dev/null

# A WSD port whose device id leads to the device's location.
ph add-printer Wsd --monitor "WSD Port" --port WSD_1 >/dev/null
ph reg set "$ports\\WSD Port\\Ports\\WSD_1" "DeviceID=sz:uuid:5d3c" >/dev/null
ph reg set 'HKLM\SYSTEM\CurrentControlSet\Enum\SWD\DAFWSDProvider\uuid:5d3c' \
  "LocationInformation=sz:http://[2001:db8::5]:5357/wsd" >/dev/null
test "$(ph device-address Wsd)" = "2001:db8::5"

for printer in Cups LocalIpp; do
  if ph device-address "$printer" >"$tmp/out"; then echo "$printer: expected no address"; exit 1; fi
  test "$(cat "$tmp/out")" = "no address"
done
if ph device-address Nobody 2>"$tmp/err"; then echo "expected a failure"; exit 1; fi
grep -q "no such printer" "$tmp/err"

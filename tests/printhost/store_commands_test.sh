#!/usr/bin/env bash
# printhost's store commands end to end: add-printer, printers, data, reg,
# users, rights of an ordinary user and a damaged registry.db.
set -euo pipefail
printhost=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
root="$tmp/root"
ph() { "$printhost" --root "$root" "$@"; }
fails() { if "$@" >"$tmp/out" 2>"$tmp/err"; then echo "expected failure: $*"; exit 1; fi; }

ph init >/dev/null
test -f "$root/registry.db"
ph users | grep -q "administrator"

ph add-printer "tarvin 6275" | grep -q "added printer tarvin 6275"
ph printers | grep -q "^\* tarvin 6275	ARVELON tarvin 6275 PS	IP_127.0.0.1	0 jobs$"
fails ph add-printer "tarvin 6275"
grep -q "exists" "$tmp/err"

# Printer data, several values in one change.
ph data set "tarvin 6275" "LDCol=dword:1" "DevOption=binary:00ff10" "SPLUserModePrinterDriver=sz:umprinterdrv.dll"
test "$(ph data get "tarvin 6275" LDCol)" = "dword:1"
test "$(ph data get "tarvin 6275" DevOption)" = "binary:00ff10"
ph data list "tarvin 6275" | grep -qx "SPLUserModePrinterDriver=sz:umprinterdrv.dll"
ph data set "tarvin 6275" --key "CopyFiles\\ICM" "Files=multi_sz:drvcommon.ICM|other.ICM"
test "$(ph data get "tarvin 6275" Files --key "CopyFiles\\ICM")" = "multi_sz:drvcommon.ICM|other.ICM"
ph data list "tarvin 6275" "" | grep -qx "\[CopyFiles\]"
fails ph data get "tarvin 6275" Missing
grep -q "not found" "$tmp/err"
fails ph data get "no printer" LDCol

# The same data seen as registry rows.
ph reg get "HKLM\\System\\CurrentControlSet\\Control\\Print\\Printers\\tarvin 6275\\PrinterDriverData" LDCol | grep -qx "dword:1"
ph reg list "HKLM\\System\\CurrentControlSet\\Control\\Print\\Printers\\tarvin 6275" | grep -qx "Port=sz:IP_127.0.0.1"
ph reg list "HKLM\\System\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\IP_127.0.0.1" |
  grep -qx "IPAddress=sz:127.0.0.1"

# Per-user keys; an ordinary user may write only its own hive.
ph --user guest reg set "HKCU\\Software\\ARVELON" "Name=sz:gast" "@=dword:0x10"
test "$(ph --user guest reg get "HKCU\\Software\\ARVELON" Name)" = "sz:gast"
test "$(ph --user guest reg get "HKCU\\Software\\ARVELON" @)" = "dword:16"
fails ph reg get "HKCU\\Software\\ARVELON" Name
fails ph --user guest data set "tarvin 6275" "LDCol=dword:0"
grep -q "access denied" "$tmp/err"
fails ph --user guest reg set "HKLM\\Software\\X" "A=dword:1"
grep -q "access denied" "$tmp/err"
fails ph --user guest add-printer other
test "$(ph data get "tarvin 6275" LDCol)" = "dword:1"
fails ph --user guest user guest --admin
ph user guest --admin | grep -q "administrator"
ph --user guest data set "tarvin 6275" "LDCol=dword:0"
fails ph reg set "HKLM\\Software\\X" "A=word:1"
fails ph reg set "HKLM\\Software\\X" "A=binary:0g"

# A damaged registry gives a message, not a crash, and stays as it was.
for _ in $(seq 200); do printf "not a registry\n"; done > "$tmp/garbage"
bad="$tmp/bad"
mkdir -p "$bad"
cp "$tmp/garbage" "$bad/registry.db"
fails "$printhost" --root "$bad" printers
grep -q "registry" "$tmp/err"
fails "$printhost" --root "$bad" reg list "HKLM\\Software"
grep -q "damaged" "$tmp/err"
cmp "$tmp/garbage" "$bad/registry.db"
echo ok

#!/usr/bin/env bash
# The overlay form file dialog at the job start, end to end with the real
# uiproc: a script picks a folder, names the form and the file; the form
# filter writes the form there and deletes the job (exit 3), and the user's
# key holds the form list, the job's form path and name and the folder. A
# script that cancels the dialog cancels the job and stores nothing.
set -euo pipefail
printhost=$1

source "$(dirname "$0")/../xps/print_root.sh"
setup_print_root
ph() { "$printhost" --root "$root" "$@"; }
ph user alice >/dev/null
ph user bob >/dev/null
alice="$root/users/alice"
mkdir -p "$alice/forms"
job="$tmp/fx/good/eight.xps"
key="HKCU\\Software\\ARVELON\\ARVELON tarvin 6275 PS\\tarvin 6275"
"$PRINTHOST_MAKE_TICKET" -o "$tmp/create.xml" JobZQdmOverlayCreate=ON

cat >"$tmp/choose.script" <<'SCRIPT'
dialog
  select 1120 "forms"
  click 1
  set 1281 "Invoice"
  set 1152 "invoice"
  click 1
end
SCRIPT
rc=0
ph --user alice print "tarvin 6275" "$job" -o "$tmp/create.xps" --ticket "$tmp/create.xml" --script "$tmp/choose.script" \
  >"$tmp/out" 2>"$tmp/err" || rc=$?
test "$rc" -eq 3 || { echo "exit $rc"; cat "$tmp/out" "$tmp/err"; exit 1; }
test ! -e "$tmp/create.xps"
form="$alice/forms/invoice.VFO"
"$PRINTHOST_PYTHON" - "$form" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:4] == b"VFO3", data[:4]
version, = struct.unpack_from("<H", data, 4)
assert version in (1, 2), version
assert len(data) >= (224 if version == 2 else 96), len(data)
PY
test "$(ph --user alice reg get "$key" FormCount)" = "dword:1"
test "$(ph --user alice reg get "$key" Form1)" = "sz:$form"
test "$(ph --user alice reg get "$key" CreateFormPath_XPS)" = "sz:$form"
test "$(ph --user alice reg get "$key" CreateFormName_XPS)" = "sz:Invoice"
test "$(ph --user alice reg get "$key" FormInitialDir)" = "sz:$alice/forms"

printf 'dialog\n  set 1152 "never"\n  click 2\nend\n' >"$tmp/cancel.script"
rc=0
ph --user bob print "tarvin 6275" "$job" -o "$tmp/cancelled.xps" --ticket "$tmp/create.xml" \
  --script "$tmp/cancel.script" >"$tmp/out" 2>"$tmp/err" || rc=$?
test "$rc" -eq 3 || { echo "exit $rc"; cat "$tmp/out" "$tmp/err"; exit 1; }
grep -q "cancelled by the driver" "$tmp/err" || { cat "$tmp/err"; exit 1; }
test ! -e "$tmp/cancelled.xps"
test ! -e "$root/users/bob/never.VFO"
for value in FormCount Form1 CreateFormPath_XPS CreateFormName_XPS FormInitialDir; do
  if ph --user bob reg get "$key" "$value" >/dev/null 2>&1; then echo "$value stored for a cancelled job"; exit 1; fi
done
echo ok

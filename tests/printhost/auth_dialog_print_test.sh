#!/usr/bin/env bash
# printhost print --script on a printer that asks for the login at print
# time, with the real uiproc: the script types the credentials into the
# job start's dialog and confirms, and the job prints with them (the password
# only enciphered, nowhere in the clear); a script that cancels the dialog
# cancels the job.
set -euo pipefail
printhost=$1

source "$(dirname "$0")/../xps/print_root.sh"
setup_print_root
ph() { "$printhost" --root "$root" "$@"; }
ph user alice >/dev/null
mkdir -p "$root/users/alice"

# DevOption: user authentication on the machine (feature row 10, option 1)
# and the dialog at print time.
devoption=$("$PRINTHOST_PYTHON" - <<'PY'
b = bytearray(972)
b[692:696] = (13).to_bytes(4, "little")
b[696 + 4 * 10:700 + 4 * 10] = (1).to_bytes(4, "little")
b[964:966] = (1).to_bytes(2, "little")
print(b.hex())
PY
)
ph data set "tarvin 6275" "DevOption=binary:$devoption"
job="$tmp/fx/good/eight.xps"
secret="Zq-7731-Secret"

cat > "$tmp/ok.script" <<SCRIPT
dialog
  read 2028
  check 1872 on
  set 1874 "carol"
  set 2028 "$secret"
  read 2028
  click 1
end
SCRIPT
ph --user alice print "tarvin 6275" "$job" -o "$tmp/ok.xps" --script "$tmp/ok.script" >"$tmp/out" 2>"$tmp/err" || {
  cat "$tmp/out" "$tmp/err"; exit 1; }
grep -q "printed 8 pages" "$tmp/out"
# The popup's password edit starts empty and reads as its mask.
test "$(grep -c '^2028: ' "$tmp/out")" = 2
grep -q '^2028: $' "$tmp/out"
grep -q "^2028: $(printf '\u25cf%.0s' $(seq ${#secret}))\$" "$tmp/out"
"$PRINTHOST_PYTHON" - "$tmp/ok.xps" <<'PY'
import posixpath, re, sys, zipfile
import xml.etree.ElementTree as ET
z = zipfile.ZipFile(sys.argv[1])
rels = ET.fromstring(z.read("_rels/FixedDocumentSequence.fdseq.rels"))
[target] = [r.get("Target") for r in rels if r.get("Type").endswith("/printticket")]
text = z.read(posixpath.normpath(posixpath.join("/", target)).lstrip("/")).decode()
[zq] = re.findall(r'xmlns:(\w+)="[^"]*/printschema/Corvid"', text)
assert re.search(r'name="%s:JobAuthUser"><psf:Value [^>]*>carol<' % zq, text), "the typed user"
assert re.search(r'name="%s:JobAuthPassword"><psf:Value [^>]*>[0-9A-F]{32,}<' % zq, text), "the enciphered password"
PY
# The typed password is nowhere in the clear.
for f in "$tmp/out" "$tmp/err" "$root/registry.db" "$tmp/ok.xps"; do
  if grep -aq "$secret" "$f"; then echo "the password is in the clear in $f"; exit 1; fi
done
if unzip -p "$tmp/ok.xps" 2>/dev/null | grep -aq "$secret"; then echo "the password is in the job"; exit 1; fi

printf 'dialog\n  click 2\nend\n' > "$tmp/cancel.script"
status=0
ph --user alice print "tarvin 6275" "$job" -o "$tmp/cancel.xps" --script "$tmp/cancel.script" >"$tmp/out" \
  2>"$tmp/err" || status=$?
test "$status" = 3 || { cat "$tmp/out" "$tmp/err"; exit 1; }
grep -q "cancelled by the driver" "$tmp/err"
test ! -e "$tmp/cancel.xps"
echo ok

#!/usr/bin/env bash
# printhost print --script on a printer whose users log in through a middle
# server, with the real uiproc and the device-login stand-in: the job start
# fetches the server's login description, the script answers every kind of
# item in the login dialog and confirms, the job start's login sends those
# answers and the job's ticket carries the middle-server controls; no answer
# is stored or printed in the clear. A script that cancels the dialog cancels
# the job.
set -euo pipefail
printhost=$1
vpdc=$2
fake_devapiclient=$3

source "$(dirname "$0")/../xps/print_root.sh"
setup_print_root
ph() { "$printhost" --root "$root" "$@"; }
ph user alice >/dev/null
mkdir -p "$root/users/alice"

# This model keeps the middle-server login off; the printer here has it on.
"$vpdc" dump "$driver/devproc.VPD" >"$tmp/model.txt"
grep -q '^InterimAuthenticSetting = ' "$tmp/model.txt"
sed -i 's/^InterimAuthenticSetting = .*/InterimAuthenticSetting = Enable/' "$tmp/model.txt"
rm "$driver/devproc.VPD"  # a link to the build's file: never write through it
"$vpdc" compile -o "$driver/devproc.VPD" "$tmp/model.txt" >/dev/null
ln -s "$fake_devapiclient" "$driver/devapiclient.so"

# DevOption: the device at 127.0.0.1 answers for itself, user
# authentication through the middle server (feature row 10, option 3), the
# dialog at print time and a login to check its answers.
devoption=$("$PRINTHOST_PYTHON" - <<'PY'
b = bytearray(972)
b[560:562] = (1).to_bytes(2, "little")
b[562] = 2
for i, c in enumerate("127.0.0.1"):
    b[564 + 2 * i] = ord(c)
b[692:696] = (13).to_bytes(4, "little")
b[696 + 4 * 10:700 + 4 * 10] = (3).to_bytes(4, "little")
b[962:964] = (1).to_bytes(2, "little")
b[964:966] = (1).to_bytes(2, "little")
print(b.hex())
PY
)
ph data set "tarvin 6275" "DevOption=binary:$devoption"

# The server's description: one item of each kind the dialog answers.
"$PRINTHOST_PYTHON" - "$tmp/description.bin" <<'PY'
import struct, sys
b = bytearray(903772)
def text(at, s): b[at:at + len(s)] = s.encode()
text(0, "Campus print")
text(902836, "done")
items = []
def item(kind, label, key, mode=1):
    at = 36 + 9028 * len(items)
    items.append(at)
    text(at + 1, label); text(at + 321, key)
    b[at + 353] = 1; b[at + 354] = mode; b[at + 363] = kind
    b[at + 620] = 1; b[at + 628] = 1; b[at + 756] = 4
    return at
item(1, "Name", "name")
text(item(1, "PIN", "pin", 3) + 620, "\x02")
at = item(2, "Code", "code"); b[at + 632:at + 640] = struct.pack("<ii", 1, 999)
at = item(3, "Colour", "colour"); text(at + 641, "Yes"); text(at + 673, "No"); b[at + 640] = 1
at = item(4, "When", "when")
b[at + 706:at + 708] = struct.pack("<h", 2026)
for off, s in ((708, "12"), (716, "16"), (724, "9"), (732, "30"), (740, "1"), (748, "0")): text(at + off, s)
text(item(5, "Note", "note") + 758, "Bring your card")
at = item(6, "Project", "project")
b[at + 1047] = 2
for i, (k, t) in enumerate((("p1", "Alpha"), ("p2", "Beta"))):
    text(at + 1048 + 168 * i, k); text(at + 1048 + 168 * i + 32, t)
text(at + 1014, "p1")
b[32:34] = struct.pack("<h", len(items))
open(sys.argv[1], "wb").write(b)
PY
export FAKE_DEVAPI_CAPABILITY="MiddleServer,None,7" FAKE_DEVAPI_DESCRIPTION="$tmp/description.bin"
# The device's side of the logins: it is sent the answers in the clear.
export FAKE_DEVAPI_JOURNAL="$tmp/journal"

job="$tmp/fx/good/eight.xps"
pin="Pq-4471-Pin"
name="Nadia-Quill"
cat > "$tmp/ok.script" <<SCRIPT
dialog
  check 999 off
  set 1500 "$name"
  set 1501 "$pin"
  set 2000 "417"
  click 2501
  set 3000 "2027"
  set 3001 "1"
  set 3002 "31"
  set 3003 "23"
  set 3004 "59"
  select 3005 "-00:30"
  select 3500 "Beta"
  read 1501
  click 1
end
SCRIPT
ph --user alice print "tarvin 6275" "$job" -o "$tmp/ok.xps" --script "$tmp/ok.script" >"$tmp/out" 2>"$tmp/err" || {
  cat "$tmp/out" "$tmp/err"; exit 1; }
grep -q "printed 8 pages" "$tmp/out" || { cat "$tmp/out" "$tmp/err"; exit 1; }
# The job start's login sent what the script typed.
grep -qx "login 1 answers=Campus print closing=done name=$name pin=$pin code=417 colour=false \
when=2027,01,31,23,59,00,-30 note=Bring your card project=p2 -> 0" "$tmp/journal" || { cat "$tmp/journal"; exit 1; }
# The ticket names the server's controls; the answers it carries are the
# saved ones of the user's settings.
"$PRINTHOST_PYTHON" - "$tmp/ok.xps" <<'PY'
import posixpath, re, sys, zipfile
import xml.etree.ElementTree as ET
z = zipfile.ZipFile(sys.argv[1])
rels = ET.fromstring(z.read("_rels/FixedDocumentSequence.fdseq.rels"))
[target] = [r.get("Target") for r in rels if r.get("Type").endswith("/printticket")]
text = z.read(posixpath.normpath(posixpath.join("/", target)).lstrip("/")).decode()
[zq] = re.findall(r'xmlns:(\w+)="[^"]*/printschema/Corvid"', text)
controls = re.findall(r'name="%s:JobInterimControl"><psf:Value [^>]*>([^<]*)<' % zq, text)
assert controls == ["1:ID=name", "1:TYPE=STRING", "2:ID=pin", "2:TYPE=STRING", "3:ID=code", "3:TYPE=NUMERIC",
                    "4:ID=colour", "4:TYPE=TOGGLE", "5:ID=when", "5:TYPE=DATEANDTIME4", "7:ID=project",
                    "7:TYPE=STATICSELECT"], controls
PY
# The typed texts are nowhere else in the clear.
for secret in "$name" "$pin"; do
  for f in "$tmp/out" "$tmp/err" "$root/registry.db"*; do
    if grep -aq "$secret" "$f"; then echo "the answer $secret is in the clear in $f"; exit 1; fi
  done
  if unzip -p "$tmp/ok.xps" 2>/dev/null | grep -aq "$secret"; then echo "the answer $secret is in the job"; exit 1; fi
done

printf 'dialog\n  click 2\nend\n' > "$tmp/cancel.script"
status=0
ph --user alice print "tarvin 6275" "$job" -o "$tmp/cancel.xps" --script "$tmp/cancel.script" >"$tmp/out" \
  2>"$tmp/err" || status=$?
test "$status" = 3 || { cat "$tmp/out" "$tmp/err"; exit 1; }
grep -q "cancelled by the driver" "$tmp/err"
test ! -e "$tmp/cancel.xps"
echo ok

#!/usr/bin/env bash
# printhost print through a test pipeline of filters built on the filter base
# that override no hook: the fixture jobs (two documents, an obfuscated font,
# an image, tickets on the job, every document and a page) come out rendering
# like their input, byte for byte, with the job's ticket as the job start
# left it; a job whose ticket cannot be read leaves no output.
set -euo pipefail
printhost=$1
filter=$2
xps_render=$3
source "$(dirname "$0")/../xps/print_root.sh"
setup_print_root passthroughfilter.so
cat > "$driver/pipelineconfig.xml" <<'XML'
<?xml version="1.0" encoding="utf-8"?>
<Pipeline>
  <Filter name="first" library="passthroughfilter.so" clsid="{7C1F4E2A-93B5-4D60-8E1B-5A2C9D3F0B11}"/>
  <Filter name="second" library="passthroughfilter.so" clsid="{7C1F4E2A-93B5-4D60-8E1B-5A2C9D3F0B11}"/>
</Pipeline>
XML
cat > "$tmp/user.xml" <<'XML'
<?xml version="1.0" encoding="utf-8"?>
<psf:PrintTicket xmlns:psf="http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework"
  xmlns:psk="http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords" version="1">
  <psf:Feature name="psk:PageMediaSize"><psf:Option name="psk:NorthAmericaLetter"/></psf:Feature>
  <psf:Feature name="psk:PageOrientation"><psf:Option name="psk:Portrait"/></psf:Feature>
</psf:PrintTicket>
XML

for job in multi.xps multi.oxps; do
  "$printhost" --root "$root" print "tarvin 6275" "$tmp/fx/good/$job" -o "$tmp/out-$job" | grep -q "printed 3 pages"
  "$PRINTHOST_PYTHON" "$xps_render" compare "$tmp/fx/good/$job" "$tmp/out-$job" 2 1 --same-bytes >/dev/null
  "$printhost" --root "$root" print "tarvin 6275" "$tmp/fx/good/$job" -o "$tmp/user-$job" --ticket "$tmp/user.xml" \
    | grep -q "printed 3 pages"
  "$PRINTHOST_PYTHON" "$xps_render" compare "$tmp/fx/good/$job" "$tmp/user-$job" 2 1 --same-bytes >/dev/null
done

# Tickets of documents and pages come through unchanged; the job's ticket is
# the one the driver handed back at the job start: the input's own settings
# and the driver's job elements.
"$PRINTHOST_PYTHON" - "$tmp/fx/good/multi.xps" "$tmp/out-multi.xps" <<'PY'
import posixpath, sys, zipfile
import xml.etree.ElementTree as ET
a, b = zipfile.ZipFile(sys.argv[1]), zipfile.ZipFile(sys.argv[2])
def job_ticket(z):
    rels = ET.fromstring(z.read("_rels/FixedDocumentSequence.fdseq.rels"))
    [t] = [r.get("Target") for r in rels if r.get("Type").endswith("/printticket")]
    return posixpath.normpath(posixpath.join("/", t)).lstrip("/")
own = job_ticket(a)
tickets = [n for n in a.namelist() if b"PrintTicket" in a.read(n) and not n.endswith(".fpage") and not n.endswith(".rels")
           and n != own]
assert len(tickets) >= 3, tickets
for n in tickets:
    assert a.read(n) == b.read(n), n
job = b.read(job_ticket(b)).decode()
assert '<psf:Feature name="psk:JobCopiesAllDocuments"><psf:Option name="psk:Two"/></psf:Feature>' in job, job
assert job.count(':JobName"') == 1, job
PY

# A document ticket that is not XML: the base cannot record it, deletes the
# job and the host writes nothing.
"$PRINTHOST_PYTHON" - "$tmp/fx/good/multi.xps" "$tmp/broken.xps" <<'PY'
import sys, zipfile
src, dst = zipfile.ZipFile(sys.argv[1]), zipfile.ZipFile(sys.argv[2], "w")
hit = False
for i in src.infolist():
    data = src.read(i)
    if not hit and i.filename.startswith("Documents/1/") and i.filename.endswith(".xml") and b"PrintTicket" in data:
        data, hit = b"<psf:PrintTicket", True
    dst.writestr(i, data)
dst.close()
assert hit
PY
if "$printhost" --root "$root" print "tarvin 6275" "$tmp/broken.xps" -o "$tmp/broken-out.xps" 2>"$tmp/err"; then
  echo "a job with a broken ticket must fail"; exit 1
fi
test ! -e "$tmp/broken-out.xps"
echo ok

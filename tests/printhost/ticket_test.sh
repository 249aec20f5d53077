#!/usr/bin/env bash
# printhost ticket, capabilities, ticket-to-settings and print without
# --ticket end to end on a fresh root: the user's settings become a ticket
# through the driver's provider and come back unchanged (but for the values
# the conversion normalises), a standard keyword changes the private
# setting it stands for, --apply stores the result, a ticket under another
# Devmode prefix reads the same, bad tickets change nothing, and a job
# without a ticket of its own prints with the user's settings.
set -euo pipefail
printhost=$1
support=$2
source "$(dirname "$0")/fresh_root.sh"
fresh_root
P="tarvin 6275"
"$printhost" add-printer "$P" >/dev/null

"$printhost" ticket "$P" >"$tmp/ticket.xml"
head -c 200 "$tmp/ticket.xml" | grep -q '<psf:PrintTicket '
"$printhost" capabilities "$P" >"$tmp/caps.xml"
"$PRINTHOST_PYTHON" - "$tmp/ticket.xml" "$tmp/caps.xml" <<'PY'
import re, sys
ticket, caps = (open(p, encoding="utf-8").read() for p in sys.argv[1:])
assert caps.lstrip().startswith("<psf:PrintCapabilities "), caps[:200]
# Every private option the ticket selects is one the capabilities offer (the
# default names the first watermark, which a user without any is not offered).
options = set(re.findall(r'<psf:Option name="(ns0000:[^"]+)"', ticket)) - {"ns0000:List0001"}
features = re.findall(r'<psf:Feature name="ns0000:', ticket)
assert len(features) > 100 and len(options) > 40, (len(features), len(options))
missing = [o for o in sorted(options) if 'name="%s"' % o not in caps]
assert not missing, missing
for o in ("ns0000:Portrait", "ns0000:Landscape"):
    assert 'name="%s"' % o in caps, o
PY

# The ticket gives the settings back exactly: the record collates as the
# public fields do (the set-up printer collates: "LDCol" 1), the model names
# its default resolution alike publicly and privately. The model's grey
# watermark is a custom colour: it comes back as a ticket's custom colour is
# stored, with 0xFF above blue (and the checksum over it changes with it).
"$printhost" settings show "$P" >"$tmp/show"
"$printhost" ticket-to-settings "$P" "$tmp/ticket.xml" >"$tmp/back"
but_colour() { sed '/^WmkInfo.crColor = /d;/^dwChecksum = /d' "$1"; }
diff <(but_colour "$tmp/show") <(but_colour "$tmp/back")
grep -qx 'dmCollate = 1' "$tmp/show"
grep -qx 'bCollate = 1' "$tmp/show"
grep -qx 'WmkInfo.crColor = 10066329' "$tmp/show"
grep -qx 'WmkInfo.crColor = -6710887' "$tmp/back"
grep -qx '# a valid record of this model' "$tmp/back"
# Stored settings come back through the UI plug-in's merge, which names the
# paper's width and length in the public fields.
merged() { grep -v -e '^dmFields = ' -e '^dmPaperLength = ' -e '^dmPaperWidth = ' "$1"; }

# The Devmode namespace under another prefix reads the same.
sed 's/ns0000/zqdm/g' "$tmp/ticket.xml" >"$tmp/zqdm.xml"
! grep -q ns0000 "$tmp/zqdm.xml"
"$printhost" ticket-to-settings "$P" "$tmp/zqdm.xml" | diff "$tmp/back" -

# A standard orientation of Landscape turns the private one.
"$PRINTHOST_PYTHON" - "$tmp/ticket.xml" "$tmp/landscape.xml" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
text = re.sub(r'<psf:Feature name="psk:PageOrientation">.*?</psf:Feature>', "", text)
feature = '<psf:Feature name="psk:PageOrientation"><psf:Option name="psk:Landscape"/></psf:Feature>'
open(sys.argv[2], "w", encoding="utf-8").write(text.replace("</psf:PrintTicket>", feature + "</psf:PrintTicket>"))
PY
"$printhost" ticket-to-settings "$P" "$tmp/landscape.xml" >"$tmp/turned"
grep -qx 'nOrientation = 2' "$tmp/turned"
# Without --apply nothing is stored; with it the next ticket is landscape.
"$printhost" settings show "$P" | diff "$tmp/show" -
"$printhost" ticket-to-settings "$P" "$tmp/landscape.xml" --apply >"$tmp/applied"
grep -qx 'nOrientation = 2' "$tmp/applied"
"$printhost" settings show "$P" | merged /dev/stdin | diff <(merged "$tmp/applied") -
"$printhost" ticket "$P" >"$tmp/next.xml"
grep -q '<psf:Feature name="ns0000:PageZQdmPaperOrientation"><psf:Option name="ns0000:Landscape"/>' "$tmp/next.xml"

# Bad tickets fail, naming the ticket, and store nothing.
printf 'not xml at all' >"$tmp/text.xml"
printf '<?xml version="1.0"?><!DOCTYPE t [<!ENTITY e "x">]><psf:PrintTicket xmlns:psf="http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework" version="1"/>' \
  >"$tmp/doctype.xml"
printf '<Ticket/>' >"$tmp/other.xml"
for bad in text doctype other caps; do
  if "$printhost" ticket-to-settings "$P" "$tmp/$bad.xml" --apply >"$tmp/out" 2>"$tmp/err"; then
    echo "ticket $bad: expected a failure"; exit 1
  fi
  grep -q "the ticket $tmp/$bad.xml" "$tmp/err" || { echo "ticket $bad:"; cat "$tmp/err"; exit 1; }
  [ ! -s "$tmp/out" ]
  "$printhost" settings show "$P" | merged /dev/stdin | diff <(merged "$tmp/applied") -
done
if "$printhost" ticket "Nobody" 2>"$tmp/err"; then echo "expected a failure"; exit 1; fi
grep -q "no such printer" "$tmp/err"

# A job without a ticket of its own prints with the user's settings: on the
# stored landscape settings the Letter job's sheets turn; back on the
# portrait ones it comes out like its input.
ln -s "$PRINTHOST_XPS_FIXTURES" "$tmp/fx"
"$printhost" print "$P" "$tmp/fx/good/multi.xps" -o "$tmp/turned.xps" >/dev/null
"$printhost" ticket-to-settings "$P" "$tmp/ticket.xml" --apply >/dev/null
"$printhost" print "$P" "$tmp/fx/good/multi.xps" -o "$tmp/printed.xps" >"$tmp/printed"
grep -qx "printed 3 pages to $tmp/printed.xps" "$tmp/printed"
"$PRINTHOST_PYTHON" - "$support" "$tmp/fx/good/multi.xps" "$tmp/printed.xps" "$tmp/turned.xps" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import xps_render as xr
src, out, turned = sys.argv[2:]
counts = xr.page_counts(src)
assert xr.page_counts(out) == counts, (xr.page_counts(out), counts)
for doc, _ in enumerate(counts, 1):
    for n, (a, b, c) in enumerate(zip(xr.render_pages(src, doc), xr.render_pages(out, doc),
                                      xr.render_pages(turned, doc)), 1):
        assert (a.width, a.height, a.rows) == (b.width, b.height, b.rows), "document %d page %d" % (doc, n)
        assert (c.width, c.height) == (a.height, a.width), "document %d page %d not turned" % (doc, n)
xr.check_tickets(out, every_part=True)
PY

#!/usr/bin/env bash
# printhost print through a test filter that adds a line of DejaVu Sans to
# every page of the eight-page job (both package forms): the job gets one font
# part of its own, "/" + GUID + ".odttf", named by every page; it
# de-obfuscates with its GUID to a subset that holds the line's glyphs and
# little else; every page shows the line's ink where it was put, and renders
# like its input everywhere else.
set -euo pipefail
printhost=$1
filter=$2
make_xps=$3
support=$4
source "$(dirname "$0")/../xps/print_root.sh"
setup_print_root glyphstestfilter.so
cat > "$driver/pipelineconfig.xml" <<'XML'
<?xml version="1.0" encoding="utf-8"?>
<Pipeline>
  <Filter name="glyphs" library="glyphstestfilter.so" clsid="{5E0B7C43-2A9D-4F18-B6E3-0C4D8A71F925}"/>
</Pipeline>
XML

for job in eight.xps eight.oxps; do
  "$printhost" --root "$root" print "tarvin 6275" "$tmp/fx/good/$job" -o "$tmp/out-$job" | grep -q "printed 8 pages"
done

python3 - "$support" "$tmp" <<'PY'
import re
import struct
import sys
import zipfile
import xml.etree.ElementTree as ET

sys.path.insert(0, sys.argv[1])
sys.path.insert(0, sys.argv[1] + "/../fixtures")
import xps_render
from make_xps import FONT, obfuscate

tmp = sys.argv[2]
GUID_FONT = re.compile(r"^([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})\.odttf$")
# The line: 18 points at baseline (48, 96), about 170 page units long.
LINE = (40, 66, 260, 102)


def tables(font):
    count = struct.unpack(">H", font[4:6])[0]
    out = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", font[12 + 16 * i:28 + 16 * i])
        out[tag] = font[offset:offset + length]
    return out


def glyphs_with_outlines(font):
    t = tables(font)
    count = struct.unpack(">H", t[b"maxp"][4:6])[0]
    long_offsets = struct.unpack(">h", t[b"head"][50:52])[0] == 1
    loca = t[b"loca"]
    if long_offsets:
        offsets = struct.unpack(">%dI" % (count + 1), loca[:4 * (count + 1)])
    else:
        offsets = [2 * v for v in struct.unpack(">%dH" % (count + 1), loca[:2 * (count + 1)])]
    return {g for g in range(count) if offsets[g + 1] > offsets[g]}


for job in ("eight.xps", "eight.oxps"):
    src, out = "%s/fx/good/%s" % (tmp, job), "%s/out-%s" % (tmp, job)
    xps_render.check_parts(out)
    assert xps_render.page_counts(out) == [8], (out, xps_render.page_counts(out))
    z = zipfile.ZipFile(out)
    names = z.namelist()
    ours = [n for n in names if GUID_FONT.match(n)]
    assert len(ours) == 1, (out, [n for n in names if n.endswith(".odttf")])
    guid = GUID_FONT.match(ours[0]).group(1)
    subset = obfuscate(z.read(ours[0]), guid)
    assert subset[:4] == b"\x00\x01\x00\x00", (out, subset[:4])
    whole = open(FONT, "rb").read()
    assert len(subset) < len(whole) / 5, (out, len(subset), len(whole))

    pages = sorted((n for n in names if n.endswith(".fpage")), key=lambda n: int(re.findall(r"(\d+)\.fpage$", n)[0]))
    assert len(pages) == 8, pages
    kept = glyphs_with_outlines(subset)
    for page in pages:
        root = ET.fromstring(z.read(page))
        lines = [e for e in root.iter() if e.tag.endswith("Glyphs") and e.get("FontUri") == "/" + ours[0]]
        assert len(lines) == 1, (out, page, len(lines))
        indices = [int(v) for v in lines[0].get("Indices").split(";")]
        drawn = {g for g in indices if g != 3}  # the blank has no outline
        assert drawn <= kept, (out, page, sorted(drawn - kept))
        assert len(kept - drawn - {0}) <= 4, (out, page, sorted(kept - drawn))
        rels = z.read(page.replace("Pages/", "Pages/_rels/") + ".rels").decode()
        assert "/" + ours[0] in rels, (out, page, rels)

    line_pages = xps_render.render_pages(out, crop=(0, 0, 400, 140), dpi=96)
    before_pages = xps_render.render_pages(src, crop=(0, 0, 400, 140), dpi=96)
    for n, (after, before) in enumerate(zip(line_pages, before_pages), 1):
        assert before.ink_box(*LINE) is None, (src, n)
        box = after.ink_box(*LINE)
        assert box is not None, (out, n, "no ink of the line")
        assert box[0] < 60 and box[2] > 180, (out, n, box)
    rest_after = xps_render.render_pages(out, crop=(0, 140, 794, 983))
    rest_before = xps_render.render_pages(src, crop=(0, 140, 794, 983))
    for n, (after, before) in enumerate(zip(rest_after, rest_before), 1):
        assert (after.width, after.height, after.rows) == (before.width, before.height, before.rows), (out, n)
PY
echo ok

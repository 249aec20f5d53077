#!/usr/bin/env bash
# printhost print through a test filter that lays out a Latin, an Arabic and
# a Hebrew line of DejaVu Sans as text items and adds them to every page of
# the eight-page job (both package forms), each with its measured box: the
# job gets one font part of its own, "/" + GUID + ".odttf", named by every
# page; it de-obfuscates with its GUID to a subset that holds the lines'
# glyphs and little else; at 96 dpi each line's ink lies inside its measured
# box (within 2 pixels) and reaches across it, and the page renders like its
# input everywhere outside the boxes.
set -euo pipefail
printhost=$1
filter=$2
support=$3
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

"$PRINTHOST_PYTHON" - "$support" "$tmp" <<'PY'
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
LINES = ("Latin", "Arabic", "Hebrew")
# The band the lines are put in (page units), below the job's own content.
BAND = (0, 760, 794, 260)
SLACK = 2  # pixels at 96 dpi, one pixel a page unit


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


def components(font, drawn):
    """The glyphs the composite glyphs among drawn are built from."""
    t = tables(font)
    count = struct.unpack(">H", t[b"maxp"][4:6])[0]
    long_offsets = struct.unpack(">h", t[b"head"][50:52])[0] == 1
    loca, glyf = t[b"loca"], t[b"glyf"]
    if long_offsets:
        offsets = struct.unpack(">%dI" % (count + 1), loca[:4 * (count + 1)])
    else:
        offsets = [2 * v for v in struct.unpack(">%dH" % (count + 1), loca[:2 * (count + 1)])]
    out, todo = set(), list(drawn)
    while todo:
        g = todo.pop()
        at = offsets[g]
        if offsets[g + 1] <= at or struct.unpack(">h", glyf[at:at + 2])[0] >= 0:
            continue
        at += 10
        while True:
            flags, part = struct.unpack(">HH", glyf[at:at + 4])
            if part not in out:
                out.add(part)
                todo.append(part)
            at += 4 + (4 if flags & 1 else 2)
            at += 8 if flags & 0x80 else 4 if flags & 0x40 else 2 if flags & 8 else 0
            if not flags & 0x20:
                break
    return out


def measured_box(path):
    """The box a Path named Measured<line> carries, in page units."""
    numbers = [float(v) for v in re.findall(r"-?\d+(?:\.\d+)?", path.get("Data"))]
    xs, ys = numbers[0::2], numbers[1::2]
    return (min(xs), min(ys), max(xs), max(ys))


def indices_of(glyphs):
    out = []
    for entry in glyphs.get("Indices").split(";"):
        out.append(int(entry.split(")")[-1].split(",")[0]))
    return out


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
    boxes = None
    for page in pages:
        root = ET.fromstring(z.read(page))
        runs = [e for e in root.iter() if e.tag.endswith("Glyphs") and e.get("FontUri") == "/" + ours[0]]
        assert len(runs) == len(LINES), (out, page, len(runs))
        drawn = set()
        for run in runs:
            drawn |= {g for g in indices_of(run) if g != 3}  # the blank has no outline
        assert drawn <= kept, (out, page, sorted(drawn - kept))
        assert len(kept - drawn - components(subset, drawn) - {0}) <= 4, (out, page, sorted(kept - drawn))
        paths = {e.get("Name"): e for e in root.iter() if e.tag.endswith("Path") and e.get("Name")}
        page_boxes = [measured_box(paths["Measured" + line]) for line in LINES]
        assert boxes in (None, page_boxes), (out, page, boxes, page_boxes)
        boxes = page_boxes
        rels = z.read(page.replace("Pages/", "Pages/_rels/") + ".rels").decode()
        assert "/" + ours[0] in rels, (out, page, rels)

    after_pages = xps_render.render_pages(out, crop=BAND, dpi=96)
    before_pages = xps_render.render_pages(src, crop=BAND, dpi=96)
    for n, (after, before) in enumerate(zip(after_pages, before_pages), 1):
        assert before.ink_box(*BAND[:2], BAND[0] + BAND[2], BAND[1] + BAND[3]) is None, (src, n)
        for line, (x0, y0, x1, y1) in zip(LINES, boxes):
            assert 100 < x1 - x0 < 400 and 15 < y1 - y0 < 40, (out, n, line, (x0, y0, x1, y1))
            # Around the box: the ink of the line only, inside the box.
            ink = after.ink_box(x0 - 12, y0 - 12, x1 + 12, y1 + 12)
            assert ink is not None, (out, n, line, "no ink")
            inside = (ink[0] >= x0 - SLACK and ink[1] >= y0 - SLACK and ink[2] <= x1 + SLACK and ink[3] <= y1 + SLACK)
            assert inside, (out, n, line, "ink", ink, "measured", (x0, y0, x1, y1))
            # The ink reaches across the box: the measure is no wider than the line.
            assert ink[0] <= x0 + 3 and ink[2] >= x1 - 3, (out, n, line, "ink", ink, "measured", (x0, y0, x1, y1))
        # Outside the boxes the band renders as before.
        origin_x, origin_y = BAND[:2]
        for y in range(after.height):
            row_after, row_before = after.rows[y], before.rows[y]
            if row_after == row_before:
                continue
            py = origin_y + y
            for x in range(after.width):
                px = origin_x + x
                if row_after[x * after.bpp:(x + 1) * after.bpp] == row_before[x * before.bpp:(x + 1) * before.bpp]:
                    continue
                assert any(x0 - SLACK <= px <= x1 + SLACK and y0 - SLACK <= py <= y1 + SLACK
                           for x0, y0, x1, y1 in boxes), (out, n, "ink outside every box at", (px, py))
    for rest in ((0, 0, 794, BAND[1]), (0, BAND[1] + BAND[3], 794, 1122 - BAND[1] - BAND[3])):
        rest_after = xps_render.render_pages(out, crop=rest)
        rest_before = xps_render.render_pages(src, crop=rest)
        for n, (after, before) in enumerate(zip(rest_after, rest_before), 1):
            assert (after.width, after.height, after.rows) == (before.width, before.height, before.rows), (out, n, rest)
PY
echo ok

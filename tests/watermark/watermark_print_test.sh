#!/usr/bin/env bash
# printhost print of good/eight.xps through the driver's own pipeline with
# watermark tickets, rendered with xpstopng: a 45-degree text at the centre
# (the principal axis of its red ink within 3 degrees of 45, counter-
# clockwise, its ink centred on the printable centre), a tiled one (red ink
# in every corner of every page), circle and square frames (ink around the
# text), a density-50 grey, a text of markup characters (read back); first
# page only over good/multi.xps (two documents of 2 + 1 pages: pages 1 and
# 3); away from the watermark's ink every page renders as its input; "OFF"
# leaves every page byte for byte as a ticket without watermark settings
# does.
set -euo pipefail
printhost=$1
support=$2
source "$(dirname "$0")/../xps/print_root.sh"
setup_print_root
grep -q 'library="watermarkfilter.so"' "$root/spool/drivers/x64/3/pipelineconfig.xml"

cat > "$tmp/tickets" <<'TABLE'
centre watermark=CONFIDENTIAL~COPY,angle=45,size=48
tiled watermark=TILE,size=20,repeat=ON
circle watermark=RING,size=40,frame=Circle
square watermark=RING,size=40,frame=Square
plain watermark=RING,size=40
grey watermark=GREY,size=60,density=50
marks watermark=R&D~<1>~"Q"~'S',size=40
first watermark=FIRST,first=ON
off watermark=OFF
none
TABLE
"$PRINTHOST_MAKE_TICKET" --table "$tmp/tickets" "$tmp"

for name in centre tiled circle square plain grey marks off none; do
  "$printhost" --root "$root" print "tarvin 6275" "$tmp/fx/good/eight.xps" -o "$tmp/$name.xps" \
    --ticket "$tmp/$name.xml" | grep -q "printed 8 pages"
done
"$printhost" --root "$root" print "tarvin 6275" "$tmp/fx/good/multi.xps" -o "$tmp/first.xps" \
  --ticket "$tmp/first.xml" >/dev/null

DIR="$tmp" IN="$tmp/fx/good/eight.xps" "$PRINTHOST_PYTHON" - "$support" <<'PY'
import math, os, sys, zipfile
sys.path.insert(0, sys.argv[1])
import xps_render as xr

tmp, src = os.environ["DIR"], os.environ["IN"]
out = lambda name: os.path.join(tmp, name + ".xps")
DPI = 48
K = DPI / 96.0


def pixels(pic):
    for y in range(pic.height):
        row = pic.rows[y]
        for x in range(pic.width):
            p = row[x * pic.bpp:(x + 1) * pic.bpp]
            yield x, y, (p[0], p[1], p[2]) if pic.bpp >= 3 else (p[0],) * 3


def red(c):
    return c[0] > 180 and c[1] < 90 and c[2] < 90


def ink(pic, test):
    """Page-unit points of the pixels that pass test."""
    return [(x / K, y / K) for x, y, c in pixels(pic) if test(c)]


def box(points):
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


# The 45-degree watermark at the printable centre: page 2's block is green,
# so every red pixel there is the watermark's.
ins = xr.render_pages(src, 1, 1, 8, dpi=DPI)
centre = xr.render_pages(out("centre"), 1, 1, 8, dpi=DPI)
points = ink(centre[1], red)
assert len(points) > 200, len(points)
n = len(points)
mx, my = sum(p[0] for p in points) / n, sum(p[1] for p in points) / n
sxx = sum((p[0] - mx) ** 2 for p in points) / n
syy = sum((p[1] - my) ** 2 for p in points) / n
sxy = sum((p[0] - mx) * (my - p[1]) for p in points) / n  # y up
axis = math.degrees(0.5 * math.atan2(2 * sxy, sxx - syy))
assert abs(axis - 45) < 3, "principal axis at %.1f degrees" % axis
x0, y0, x1, y1 = box(points)
assert abs((x0 + x1) / 2 - 396.8) < 12 and abs((y0 + y1) / 2 - 561.2) < 12, (x0, y0, x1, y1)

# Away from the watermark's ink every page renders as its input.
for page, (a, b) in enumerate(zip(ins, centre), 1):
    assert (a.width, a.height) == (b.width, b.height)
    marked = set()
    for x, y, c in pixels(b):
        if c[0] - max(c[1], c[2]) > 60:
            marked.update((x + dx, y + dy) for dx in range(-2, 3) for dy in range(-2, 3))
    for (x, y, c), (_, _, d) in zip(pixels(a), pixels(b)):
        if (x, y) not in marked and max(abs(c[i] - d[i]) for i in range(3)) > 24:
            raise AssertionError("page %d differs at %d,%d away from the watermark" % (page, x, y))

# Tiles: red ink in every corner of every page, away from the page's block.
corners = [(0, 0, 240, 400), (553, 0, 793, 400), (0, 720, 240, 1122), (553, 720, 793, 1122)]
for page, pic in enumerate(xr.render_pages(out("tiled"), 1, 1, 8, dpi=DPI), 1):
    marks = ink(pic, red)
    for c in corners:
        assert any(c[0] <= x < c[2] and c[1] <= y < c[3] for x, y in marks), "page %d: no tile in %r" % (page, c)

# Frames: ink around the text, half as large again as the text's. The
# renderer draws no ArcSegment, so the circle's two half-ellipses are looked
# for in the brush, around the text that does render.
plain = box(ink(xr.render(out("plain"), 2, dpi=DPI), red))
framed = box(ink(xr.render(out("square"), 2, dpi=DPI), red))
assert framed[0] < plain[0] and framed[1] < plain[1] and framed[2] > plain[2] and framed[3] > plain[3], \
    (framed, plain)
assert framed[2] - framed[0] > 1.3 * (plain[2] - plain[0]), (framed, plain)
assert framed[3] - framed[1] > 1.3 * (plain[3] - plain[1]), (framed, plain)
text = box(ink(xr.render(out("circle"), 2, dpi=DPI), red))
assert all(abs(a - b) < 4 for a, b in zip(text, plain)), (text, plain)
with zipfile.ZipFile(out("circle")) as z:
    brush = [z.read(n).decode() for n in z.namelist() if "ZQWatermark_RD_" in n]
assert len(brush) == 1 and brush[0].count("<ArcSegment ") == 2 and 'Stroke="#FF0000"' in brush[0], brush

# Markup characters in the text: the parts parse and the run reads back as
# the text. (xpstopng cannot draw it: it writes a remote dictionary it has
# parsed back without escaping, so "&" or "<" in it breaks its own reading.)
xr.check_parts(out("marks"))
import xml.etree.ElementTree as ET
with zipfile.ZipFile(out("marks")) as z:
    brush = [ET.fromstring(z.read(n)) for n in z.namelist() if "ZQWatermark_RD_" in n]
runs = [e for b in brush for e in b.iter() if e.tag.endswith("}Glyphs")]
assert [r.get("UnicodeString") for r in runs] == ["R&D <1> \"Q\" 'S'"], [r.get("UnicodeString") for r in runs]

# Density 50: a mid grey, no colour.
grey = xr.render(out("grey"), 2, dpi=DPI)
# (below the page's black number, whose soft edges are grey as well)
greys = [p for p in ink(grey, lambda c: all(abs(v - 128) < 20 for v in c)) if p[1] > 420]
assert len(greys) > 100 and not ink(grey, red), len(greys)
gx0, gy0, gx1, gy1 = box(greys)
assert abs((gx0 + gx1) / 2 - 396.8) < 12 and abs((gy0 + gy1) / 2 - 561.2) < 12, (gx0, gy0, gx1, gy1)

# "OFF": every page and the font byte for byte as without any watermark
# setting (the rest of the pipeline fits the pages to the paper alike).
with zipfile.ZipFile(out("none")) as a, zipfile.ZipFile(out("off")) as b:
    kept = [n for n in a.namelist() if n.endswith((".fpage", ".odttf"))]
    assert len(kept) == 9 and sorted(kept) == sorted(n for n in b.namelist() if n.endswith((".fpage", ".odttf")))
    for n in kept:
        assert a.read(n) == b.read(n), "%s changed" % n
    assert not [n for n in b.namelist() if "ZQWatermark" in n]

# First page only: the first page of each document.
with zipfile.ZipFile(out("first")) as z:
    pages = sorted(n for n in z.namelist() if n.endswith(".fpage"))
    marked = [n for n in pages if b"ZQdmWatermarkKey" in z.read(n)]
assert len(pages) == 3 and len(marked) == 2, (pages, marked)
doc1 = xr.render_pages(out("first"), 1, 1, 2, dpi=DPI)
doc2 = xr.render_pages(out("first"), 2, 1, 1, dpi=DPI)
assert ink(doc1[0], red) and not ink(doc1[1], red) and ink(doc2[0], red)
PY
echo "watermark print test passed"

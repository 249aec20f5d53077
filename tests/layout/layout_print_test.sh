#!/usr/bin/env bash
# printhost print through the printer's own pipeline (the driver folder's
# pipelineconfig.xml with layoutfilter.so): the eight-page job with tickets
# asking for 4-up in two orders, 2-up, scaling to 50 %, a 2 x 2 poster and a
# booklet bound left comes out with every page where the ticket puts it (the
# block colour of each page probed on the rendered sheets); a ticket without
# layout features leaves the job as it was; a booklet the printer folds comes
# out as plain pages on the half-size paper. Pages that name a part
# relatively keep finding it on sheets of another folder.
set -euo pipefail
printhost=$1
support=$2
source "$(dirname "$0")/../xps/print_root.sh"
setup_print_root
grep -q 'library="layoutfilter.so"' "$root/spool/drivers/x64/3/pipelineconfig.xml"

cat > "$tmp/tickets" <<'TABLE'
nup4 nup=4in1
columns nup=4in1:UpperLeft_Columns
nup2 nup=2in1
scaled scaling=50
poster nup=Poster22
booklet duplex=Booklet:Left
plain
folded duplex=Booklet:Left $ZQdmFeatureBookletPrint=Printer half=A5
TABLE
"$PRINTHOST_MAKE_TICKET" --table "$tmp/tickets" "$tmp"
# A ticket with none of the driver's features.
cat > "$tmp/keywords.xml" <<'XML'
<?xml version="1.0" encoding="utf-8"?>
<psf:PrintTicket xmlns:psf="http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework"
  xmlns:psk="http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords" version="1">
  <psf:Feature name="psk:PageOrientation"><psf:Option name="psk:Portrait"/></psf:Feature>
</psf:PrintTicket>
XML

print_job() {  # ticket job expected-pages
  "$printhost" --root "$root" print "tarvin 6275" "$tmp/fx/good/$2" -o "$tmp/$1-$2" --ticket "$tmp/$1.xml" \
    | grep -q "printed $3 pages"
}
# Every ticket on the loose package; the package form matters to the
# filter where it makes a document of its own (the booklet) and where it
# must leave the pages as they were.
print_job nup4 eight.xps 2
print_job columns eight.xps 2
print_job nup2 eight.xps 4
print_job scaled eight.xps 8
print_job poster eight.xps 32
print_job plain eight.xps 8
print_job folded eight.xps 8
for job in eight.xps eight.oxps; do
  print_job booklet "$job" 4
  print_job keywords "$job" 8
done
print_job keywords multi.xps 3
# A job whose page names its remote dictionary relatively: the sheets are
# parts of another folder, and still find it.
print_job nup2 blanks.xps 5
print_job poster blanks.xps 36
"$PRINTHOST_PYTHON" "$support/xps_render.py" compare "$tmp/fx/good/multi.xps" "$tmp/keywords-multi.xps" 2 1 --same-bytes >/dev/null

"$PRINTHOST_PYTHON" - "$support" "$tmp" <<'PY'
import sys, zipfile, re
sys.path.insert(0, sys.argv[1])
sys.path.insert(0, sys.argv[1] + "/../fixtures")
import xps_render
from make_xps import EIGHT_COLOURS, EIGHT_BLOCK

tmp = sys.argv[2]
U = 96 / 600  # page units per dot
W, H, M = 4960 * U, 7015 * U, 100 * U  # A4 and its margin
BLOCK_X, BLOCK_Y = EIGHT_BLOCK[0] + EIGHT_BLOCK[2] / 2, EIGHT_BLOCK[1] + EIGHT_BLOCK[3] / 2


def colour(page):
    argb = EIGHT_COLOURS[page - 1]
    return tuple(int(argb[i:i + 2], 16) for i in (3, 5, 7))


rendered = {}


def expect(out, sheet, point, page):
    # Each package is rendered once, as far as the sheets looked at.
    if out not in rendered:
        rendered[out] = xps_render.render_pages(out, 1, 1, min(8, xps_render.page_counts(out)[0]), dpi=24)
    got = rendered[out][sheet - 1].colour_at(*point)
    want = colour(page) if page else (255, 255, 255)
    assert xps_render.same_colour(got, want), (out, sheet, point, page, got, want)


def grid(columns, rows, width, height, order):
    """Cell centres of a grid on a sheet, by the page number order gives."""
    cw, ch = (width - 2 * M) / columns, (height - 2 * M) / rows
    return {n: (M + (c + 0.5) * cw, M + (r + 0.5) * ch) for (c, r), n in order.items()}


ALL = ("nup4", "columns", "nup2", "scaled", "poster", "booklet", "plain", "keywords", "folded")
for job, names in (("eight.xps", ALL), ("eight.oxps", ("booklet", "keywords"))):
    outs = {}
    for name in names:
        outs[name] = "%s/%s-%s" % (tmp, name, job)
        xps_render.check_parts(outs[name])

    if "nup4" in outs:
        rows = grid(2, 2, W, H, {(0, 0): 1, (1, 0): 2, (0, 1): 3, (1, 1): 4})
        columns = grid(2, 2, W, H, {(0, 0): 1, (0, 1): 2, (1, 0): 3, (1, 1): 4})
        for sheet in (1, 2):
            for n in range(1, 5):
                expect(outs["nup4"], sheet, rows[n], (sheet - 1) * 4 + n)
                expect(outs["columns"], sheet, columns[n], (sheet - 1) * 4 + n)
        # Two pages side by side on a landscape sheet.
        halves = grid(2, 1, H, W, {(0, 0): 1, (1, 0): 2})
        for sheet in range(1, 5):
            for n in (1, 2):
                expect(outs["nup2"], sheet, halves[n], (sheet - 1) * 2 + n)
    if "scaled" in outs:
        # Half size from the printable area's corner: the block's centre
        # moves halfway towards the margin, and the page's middle stays empty.
        for page in range(1, 9):
            expect(outs["scaled"], page, (M + (BLOCK_X - M) / 2, M + (BLOCK_Y - M) / 2), page)
            expect(outs["scaled"], page, (BLOCK_X + 60, BLOCK_Y + 60), 0)
    if "poster" in outs:
        # Each tile shows its quarter of page 1 twice as large: the block, in
        # the middle of the page, reaches into every tile at its inner corner.
        inner = {1: (W - M - 40, H - M - 40), 2: (M + 40, H - M - 40), 3: (W - M - 40, M + 40), 4: (M + 40, M + 40)}
        outer = {1: (M + 40, M + 40), 2: (W - M - 40, M + 40), 3: (M + 40, H - M - 40), 4: (W - M - 40, H - M - 40)}
        for tile in range(1, 5):
            expect(outs["poster"], tile, inner[tile], 1)
            expect(outs["poster"], tile, outer[tile], 0)
            expect(outs["poster"], 4 + tile, inner[tile], 2)
    # Booklet sides 8|1, 2|7, 6|3, 4|5 on landscape sheets.
    left, right = (H / 4, W / 2), (H * 3 / 4, W / 2)
    for sheet, (a, b) in enumerate(((8, 1), (2, 7), (6, 3), (4, 5)), 1):
        expect(outs["booklet"], sheet, left, a)
        expect(outs["booklet"], sheet, right, b)
    # Without layout features every page is where it was.
    source = xps_render.render_pages("%s/fx/good/%s" % (tmp, job), dpi=24)
    for name in ("plain", "keywords"):
        if name not in outs:
            continue
        pictures = xps_render.render_pages(outs[name], dpi=24)
        assert len(pictures) == 8
        for page, (a, b) in enumerate(zip(source, pictures), 1):
            assert a.colour_at(BLOCK_X, BLOCK_Y) == b.colour_at(BLOCK_X, BLOCK_Y) == colour(page), (name, page)
    package = zipfile.ZipFile("%s/fx/good/%s" % (tmp, job))
    kept = zipfile.ZipFile(outs["keywords"])
    for n in package.namelist():
        if n.endswith(".fpage"):
            assert package.read(n) == kept.read(n), n
    if job == "eight.xps":
        # Every sheet of the blank pages' job renders: each reference its
        # pages make relatively names a part of the package from the sheet's
        # folder too.
        for name in ("nup2", "poster"):
            out = "%s/%s-blanks.xps" % (tmp, name)
            xps_render.check_parts(out)
            xps_render.render_pages(out, dpi=6)
    if "folded" in outs:
        # The printer folds the booklet: plain pages, A5, in order.
        folded = zipfile.ZipFile(outs["folded"])
        for page in range(1, 9):
            markup = folded.read("Documents/1/Pages/%d.fpage" % page).decode()
            size = [float(v) for v in
                    re.search(r'<FixedPage[^>]* Width="([0-9.]+)" Height="([0-9.]+)"', markup).groups()]
            assert abs(size[0] - 3496 * U) < 1e-3 and abs(size[1] - 4960 * U) < 1e-3, (page, size)
            expect(outs["folded"], page, (3496 * U / 2, 4960 * U / 2), page)
PY
echo ok

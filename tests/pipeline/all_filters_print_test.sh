#!/usr/bin/env bash
# printhost print through the driver's pipeline of all eight filters, in the
# order of its configuration. The fixture jobs with no feature on (the run.sh
# sample among them) render page for page like their input; one ticket asking
# for 2-up, a watermark and blank-page removal turns good/blanks.xps (four
# pages with marks, five blank) into two sheets of two pages each, every page
# carrying the watermark. No ticket of a package written keeps Devmode
# content, and a job with tickets of its own has one for every part.
set -euo pipefail
printhost=$1
support=$2
source "$(dirname "$0")/../xps/print_root.sh"
setup_print_root
config="$root/spool/drivers/x64/3/pipelineconfig.xml"
order=$(grep -o 'library="[a-z]*\.so"' "$config" | sed 's/library="\(.*\)\.so"/\1/' | tr '\n' ' ')
expected="formcreatefilter blankfilter formprintfilter watermarkfilter layoutfilter kugirifilter addptfilter cleanupfilter "
[ "$order" = "$expected" ] || { echo "pipeline order: $order"; exit 1; }

cat > "$tmp/tickets" <<'TABLE'
combined nup=2in1 JobZQdmDeleteBlankPaper=ON watermark=DRAFT,size=48,color=FF00FF
TABLE
"$PRINTHOST_MAKE_TICKET" --table "$tmp/tickets" "$tmp"

# No feature on: an empty ticket over the jobs' own tickets (a job without
# --ticket prints with the user's settings, Letter here, which the A4 jobs
# would be fitted to).
printf '%s' '<psf:PrintTicket xmlns:psf="http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework" version="1"/>' \
  >"$tmp/empty.xml"
for job in multi eight blanks form; do
  "$printhost" --root "$root" print "tarvin 6275" "$tmp/fx/good/$job.xps" -o "$tmp/plain-$job.xps" \
    --ticket "$tmp/empty.xml" >/dev/null
done
"$printhost" --root "$root" print "tarvin 6275" "$tmp/fx/good/blanks.xps" -o "$tmp/combined.xps" \
  --ticket "$tmp/combined.xml" | grep -q "printed 2 pages"

"$PRINTHOST_PYTHON" - "$support" "$tmp" <<'PY'
import os, sys, zipfile
sys.path.insert(0, sys.argv[1])
import xps_render as xr

tmp = sys.argv[2]
fx = os.path.join(tmp, "fx", "good")

# No feature on: page for page like the input.
for job in ("multi", "eight", "blanks", "form"):
    src, out = os.path.join(fx, job + ".xps"), os.path.join(tmp, "plain-" + job + ".xps")
    counts = xr.page_counts(src)
    assert xr.page_counts(out) == counts, (job, xr.page_counts(out), counts)
    for doc, count in enumerate(counts, 1):
        for n, (a, b) in enumerate(zip(xr.render_pages(src, doc), xr.render_pages(out, doc)), 1):
            assert (a.width, a.height, a.rows) == (b.width, b.height, b.rows), \
                "%s document %d page %d renders unlike its input" % (job, doc, n)
    # Jobs without tickets of their own keep none; those with tickets give
    # every part one.
    xr.check_tickets(out, every_part=job in ("multi", "blanks"))

# 2-up, watermark, blank pages removed: the four marked pages (red, green,
# blue and yellow blocks), two to a sheet, each with the magenta watermark
# over its block.
out = os.path.join(tmp, "combined.xps")
xr.check_tickets(out)
with zipfile.ZipFile(out) as z:
    assert [n for n in z.namelist() if "ZQWatermark_RD_" in n], "no watermark dictionary"
blocks = [(224, 0, 0), (0, 160, 0), (0, 0, 224), (224, 192, 0)]
magenta = lambda c: c[0] > 180 and c[2] > 180 and c[1] < 90
sheets = xr.render_pages(out, dpi=24)
assert len(sheets) == 2, len(sheets)
K = 24 / 96.0
for s, pic in enumerate(sheets):
    pixels = []
    for y in range(pic.height):
        row = pic.rows[y]
        for x in range(pic.width):
            p = row[x * pic.bpp:(x + 1) * pic.bpp]
            pixels.append((x / K, y / K, (p[0], p[1], p[2])))
    marks = [(x, y) for x, y, c in pixels if magenta(c)]
    for colour in blocks[2 * s:2 * s + 2]:
        block = [(x, y) for x, y, c in pixels if xr.same_colour(c, colour, 30)]
        assert len(block) > 50, "sheet %d: no block of %r" % (s + 1, colour)
        x0, y0 = min(p[0] for p in block), min(p[1] for p in block)
        x1, y1 = max(p[0] for p in block), max(p[1] for p in block)
        inside = [m for m in marks if x0 <= m[0] <= x1 and y0 <= m[1] <= y1]
        assert inside, "sheet %d: no watermark over the block %r" % (s + 1, colour)
PY
echo "all filters print test passed"

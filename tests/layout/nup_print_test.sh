#!/usr/bin/env bash
# printhost print through a test pipeline of one filter that lays every run
# of four pages onto a 4-up sheet: the eight-page job in both package forms
# comes out as two sheets whose cells hold pages 1 to 4 and 5 to 8 in the
# order the ticket asks for (the block colour of each page probed at the cell
# centres), framed when the ticket asks for frames, and every part parses.
set -euo pipefail
printhost=$1
filter=$2
support=$3
source "$(dirname "$0")/../xps/print_root.sh"
setup_print_root nuptestfilter.so
cat > "$driver/pipelineconfig.xml" <<'XML'
<?xml version="1.0" encoding="utf-8"?>
<Pipeline>
  <Filter name="nup" library="nuptestfilter.so" clsid="{3B8E0F52-6C1D-4A7E-9F24-81D5C6A2E907}"/>
</Pipeline>
XML

# The program's usage, as its README says, on --help (exit status 0).
"$PRINTHOST_MAKE_TICKET" --help > "$tmp/usage.txt"
grep -q '^SETTING is one of' "$tmp/usage.txt"
"$PRINTHOST_MAKE_TICKET" -o "$tmp/default.xml" nup=4in1
"$PRINTHOST_MAKE_TICKET" -o "$tmp/columns.xml" nup=4in1:UpperLeft_Columns:Frame

for job in eight.xps eight.oxps; do
  for ticket in default columns; do
    "$printhost" --root "$root" print "tarvin 6275" "$tmp/fx/good/$job" -o "$tmp/$ticket-$job" \
      --ticket "$tmp/$ticket.xml" | grep -q "printed 2 pages"
  done
done

"$PRINTHOST_PYTHON" - "$support" "$tmp" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
sys.path.insert(0, sys.argv[1] + "/../fixtures")
import xps_render
from make_xps import EIGHT_COLOURS

tmp = sys.argv[2]
# A4 at 600 dpi in page units with a margin of 100 dots: the cells of the
# 2 x 2 grid and the lines of the frame, 2 dots inside the margin.
W, H, M = 4960 / 600 * 96, 7015 / 600 * 96, 100 / 600 * 96
cell_w, cell_h = (W - 2 * M) / 2, (H - 2 * M) / 2
D = 2 / 600 * 96
frame_x = [M + D + i * (W - 2 * M - 2 * D) / 2 for i in range(3)]
frame_y = [M + D + i * (H - 2 * M - 2 * D) / 2 for i in range(3)]


def colour(argb):
    return tuple(int(argb[i:i + 2], 16) for i in (3, 5, 7))


def centre(c, r):
    return M + (c + 0.5) * cell_w, M + (r + 0.5) * cell_h


# Page number (from 1 within the sheet) in cell (column, row).
ORDERS = {
    "default": {(0, 0): 1, (1, 0): 2, (0, 1): 3, (1, 1): 4},
    "columns": {(0, 0): 1, (0, 1): 2, (1, 0): 3, (1, 1): 4},
}

for job in ("eight.xps", "eight.oxps"):
    for ticket, order in ORDERS.items():
        out = "%s/%s-%s" % (tmp, ticket, job)
        xps_render.check_parts(out)
        assert xps_render.page_counts(out) == [2], (out, xps_render.page_counts(out))
        sheets = xps_render.render_pages(out, dpi=48)
        for sheet, picture in enumerate(sheets):
            for (c, r), n in order.items():
                page = sheet * 4 + n
                got = picture.colour_at(*centre(c, r))
                want = colour(EIGHT_COLOURS[page - 1])
                assert xps_render.same_colour(got, want), (out, sheet + 1, (c, r), page, got, want)
        # Frame lines are fine (0.32 page units): look closely at a stretch of
        # each, away from the pages' content; without frames there is no ink.
        framed = ticket == "columns"
        for x in frame_x:
            strip = xps_render.render(out, 1, dpi=300, crop=(x - 3, 200, 6, 40))
            box = strip.ink_box(x - 3, 200, x + 3, 240, limit=200)
            assert (box is not None) == framed, (out, "vertical line", x, box)
            if framed:
                assert abs((box[0] + box[2]) / 2 - x) < 1, (out, x, box)
        for y in frame_y:
            strip = xps_render.render(out, 2, dpi=300, crop=(100, y - 3, 40, 6))
            box = strip.ink_box(100, y - 3, 140, y + 3, limit=200)
            assert (box is not None) == framed, (out, "horizontal line", y, box)
PY
echo ok

#!/usr/bin/env bash
# printhost print through the driver's own pipeline (form-create, blank-page,
# layout, add-ticket and clean-up filters) of good/blanks.xps, whose blank
# pages (white rectangles, white space text, transparent fills, an Opacity 0
# canvas, a white dictionary brush) stand between pages with marks: with
# JobZQdmDeleteBlankPaper "ON" exactly the pages with marks come out, each
# rendering like its input page; with ZQdmSaveBlankPaper "Printer", or
# without the feature, every page does; an all-blank job is reported as
# deleted by the driver (exit status 3) and writes nothing. Every package
# written reopens with the package reader, names a ticket part for every
# document and page, and no ticket in it holds a Devmode-namespace Feature,
# ParameterInit or Property.
set -euo pipefail
printhost=$1
support=$2
source "$(dirname "$0")/../xps/print_root.sh"
setup_print_root
config="$root/spool/drivers/x64/3/pipelineconfig.xml"
for filter in blankfilter addptfilter cleanupfilter; do grep -q "library=\"$filter.so\"" "$config"; done

cat > "$tmp/tickets" <<'TABLE'
remove JobZQdmDeleteBlankPaper=ON
printer JobZQdmDeleteBlankPaper=ON $ZQdmSaveBlankPaper=Printer
plain
TABLE
"$PRINTHOST_MAKE_TICKET" --table "$tmp/tickets" "$tmp"

print_job() {  # ticket job expected-pages
  "$printhost" --root "$root" print "tarvin 6275" "$tmp/fx/good/$2" -o "$tmp/$1-$2" --ticket "$tmp/$1.xml" \
    | grep -q "printed $3 pages"
  # The package reader takes what was written.
  "$printhost" --root "$root" print "tarvin 6275" "$tmp/$1-$2" -o "$tmp/again.xps" --ticket "$tmp/plain.xml" \
    | grep -q "printed $3 pages"
}
print_job remove blanks.xps 4
print_job printer blanks.xps 9
print_job plain blanks.xps 9
print_job printer blank-only.xps 5

status=0
"$printhost" --root "$root" print "tarvin 6275" "$tmp/fx/good/blank-only.xps" -o "$tmp/none.xps" \
  --ticket "$tmp/remove.xml" 2>"$tmp/err" || status=$?
test "$status" -eq 3 || { echo "an all-blank job ended with status $status"; cat "$tmp/err"; exit 1; }
grep -q "the job was deleted by the driver (filter blankfilter)" "$tmp/err" || { cat "$tmp/err"; exit 1; }
test ! -e "$tmp/none.xps"

"$PRINTHOST_PYTHON" - "$support" "$tmp" <<'PY'
import os, sys
sys.path.insert(0, sys.argv[1])
sys.path.insert(0, sys.argv[1] + "/../fixtures")
import xps_render
from make_xps import BLANKS_MARKED

tmp = sys.argv[2]
src = os.path.join(tmp, "fx", "good", "blanks.xps")

# The input's blank pages render white: the fixture means what it says.
inputs = xps_render.render_pages(src)
for n, picture in enumerate(inputs, 1):
    if n not in BLANKS_MARKED:
        assert picture.ink_box(0, 0, 793, 1122, limit=250) is None, "input page %d is not blank" % n

# The kept pages, in order, render like their input pages.
out = os.path.join(tmp, "remove-blanks.xps")
assert xps_render.page_counts(out) == [4], xps_render.page_counts(out)
for n, picture in enumerate(xps_render.render_pages(out), 1):
    a = inputs[BLANKS_MARKED[n - 1] - 1]
    assert (a.width, a.height, a.rows) == (picture.width, picture.height, picture.rows), \
        "output page %d renders unlike input page %d" % (n, BLANKS_MARKED[n - 1])

for name in ("remove-blanks.xps", "printer-blanks.xps", "plain-blanks.xps", "printer-blank-only.xps"):
    xps_render.check_tickets(os.path.join(tmp, name))
PY
echo ok

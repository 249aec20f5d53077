#!/usr/bin/env bash
# printhost print of good/eight.xps as the user alice through the driver's
# own pipeline: a "JobHeader" ticket puts a separator in front of the eight
# pages, a two-sided "CopyTrailer" ticket one after them. The separator
# renders with ink along its frame, its title centred in the title band, and
# the user, model and sheet-count lines hold their texts; the job's own
# pages render like the input's; the job carries one font part for the
# separator's face.
set -euo pipefail
printhost=$1
support=$2
source "$(dirname "$0")/../xps/print_root.sh"
setup_print_root
"$printhost" --root "$root" user alice >/dev/null
grep -q 'library="kugirifilter.so"' "$root/spool/drivers/x64/3/pipelineconfig.xml"

cat > "$tmp/tickets" <<'TABLE'
header separator=JobHeader
trailer separator=CopyTrailer duplex=Duplex
TABLE
"$PRINTHOST_MAKE_TICKET" --table "$tmp/tickets" "$tmp"

check() {  # ticket separator-page first-job-page text...
  local name=$1 page=$2 first=$3
  shift 3
  "$printhost" --root "$root" --user alice print "tarvin 6275" "$tmp/fx/good/eight.xps" -o "$tmp/$name.xps" \
    --ticket "$tmp/$name.xml" | grep -q "printed 9 pages"
  mkdir "$tmp/$name"
  (cd "$tmp/$name" && unzip -q "../$name.xps")
  local markup
  markup=$(cat "$tmp/$name"/ZQSeparator_FP_*.xml)
  for text in "Separator test" "User : alice" "tarvin 6275" "$@"; do
    grep -q "UnicodeString=\"$text\"" <<<"$markup" || { echo "$name: no line \"$text\""; exit 1; }
  done
  # One subset font part for the separator's face.
  [ "$(find "$tmp/$name" -name '*.odttf' | wc -l)" -ge 1 ]
  SEP_XPS="$tmp/$name.xps" SEP_PAGE=$page FIRST=$first IN="$tmp/fx/good/eight.xps" "$PRINTHOST_PYTHON" - "$support" <<'PY'
import os, sys
sys.path.insert(0, sys.argv[1])
import xps_render as xr
out, page = os.environ["SEP_XPS"], int(os.environ["SEP_PAGE"])
# Frame ink along the frame box (16.32, 16.32, 760.96, 1089.76).
frame = xr.render(out, page)
left = frame.ink_box(0, 0, 40, 1122)
assert left and abs(left[0] - 16.3) < 1.5 and left[3] > 1100, left
right = frame.ink_box(760, 0, 793, 1122)
assert right and abs(right[2] - 777.3) < 1.5, right
# The title centred in its band at the top; the user line a third down; the
# model line near the bottom.
title = frame.ink_box(40, 24, 750, 120)
assert title and abs((title[0] + title[2]) / 2 - 396.8) < 4, title
assert frame.ink_box(20, 330, 750, 400), "user line"
assert frame.ink_box(20, 960, 750, 1040), "model line"
# The job's pages render like the input's.
first = int(os.environ["FIRST"])
ins = xr.render_pages(os.environ["IN"], 1, 1, 8)
outs = xr.render_pages(out, 1, first, first + 7)
for n, (a, b) in enumerate(zip(ins, outs), 1):
    assert (a.width, a.height, a.rows) == (b.width, b.height, b.rows), "page %d renders differently" % n
PY
}
check header 1 2
check trailer 9 1 "Sheets Printed : 4"

# The same job on the user's own settings, the driver writing the ticket:
# a standard two-sided request in the driver's own ticket, with a separator
# after each copy, reaches the settings (the public and the private duplex)
# and the separator counts the job's sheets two-sided.
"$printhost" --root "$root" --user alice ticket "tarvin 6275" >"$tmp/own.xml"
"$PRINTHOST_PYTHON" - "$tmp/own.xml" <<'PY'
import re, sys
path = sys.argv[1]
text = open(path, encoding="utf-8").read()
edits = [
    (r'(name="psk:JobDuplexAllDocumentsContiguously"><psf:Option name=")psk:OneSided"', r'\1psk:TwoSidedLongEdge"'),
    (r'(name="ns0000:JobZQdmSeparatePage"><psf:Option name=")ns0000:OFF"', r'\1ns0000:ON"'),
    (r'(name="ns0000:JobZQdmSeparatePageType"><psf:Option name=")ns0000:[A-Za-z]+"', r'\1ns0000:CopyTrailer"'),
]
for pattern, replacement in edits:
    text, n = re.subn(pattern, replacement, text)
    assert n == 1, pattern
open(path, "w", encoding="utf-8").write(text)
PY
"$printhost" --root "$root" --user alice ticket-to-settings "tarvin 6275" "$tmp/own.xml" --apply >"$tmp/own.txt"
for line in 'dmDuplex = 2' 'nDuplex = 2' 'CoverPrinter.bSeparator = 1'; do
  grep -qx "$line" "$tmp/own.txt" || { echo "the driver's two-sided ticket: no \"$line\""; exit 1; }
done
"$printhost" --root "$root" --user alice ticket "tarvin 6275" |
  grep -q '<psf:Feature name="ns0000:PageZQdmDuplexType"><psf:Option name="ns0000:Duplex"[/>]'
"$printhost" --root "$root" --user alice print "tarvin 6275" "$tmp/fx/good/eight.xps" -o "$tmp/own.xps" |
  grep -q "printed 9 pages"
mkdir "$tmp/own" && (cd "$tmp/own" && unzip -q ../own.xps)
# The count line with the model's own subject text: four sheets, not eight.
grep -q 'UnicodeString="[^"]* : 4"' "$tmp/own"/ZQSeparator_FP_*.xml ||
  { echo "the separator does not count the driver's two-sided job as two-sided"; exit 1; }
# The model's subjects end in a colon of their own; each line reads
# "subject : value" all the same.
for text in "User Name : alice" "Copies : 4"; do
  grep -q "UnicodeString=\"$text\"" "$tmp/own"/ZQSeparator_FP_*.xml ||
    { echo "own settings: no line \"$text\""; grep -o 'UnicodeString="[^"]*"' "$tmp/own"/ZQSeparator_FP_*.xml; exit 1; }
done
echo "separator print test passed"

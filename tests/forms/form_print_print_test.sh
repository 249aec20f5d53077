#!/usr/bin/env bash
# printhost print through the driver's own pipeline, the form creator first
# and the form printer after it: alice stores a form made from a page with a
# large coloured shape, then prints the eight-page job with it. The form
# shows only on the selected pages, under the page's own ink with "Back" and
# over it with "Front"; "1stPageOnly" and "EvenPage" count the pages of a
# job of two documents across both. A form in bob's folder, forms naming
# unsafe entries, a header of version 1 and a ticket leaving the form to the
# printer print the job as it came.
set -euo pipefail
printhost=$1
support=$2

source "$(dirname "$0")/../xps/print_root.sh"
setup_print_root
"$printhost" --root "$root" user alice >/dev/null
"$printhost" --root "$root" user bob >/dev/null
grep -q 'library="formprintfilter.so"' "$driver/pipelineconfig.xml"
alice="$root/users/alice"
bob="$root/users/bob"
mkdir -p "$alice" "$bob"

# The page the form is made from: one A4 page with a large shape.
"$PRINTHOST_PYTHON" - "$support" "$tmp/shape.xps" <<'PY'
import sys
sys.path.insert(0, sys.argv[1] + "/../fixtures")
from make_xps import A4, FORMS, content_types, rels, write_zip
ns, rel = FORMS["xps"]
w, h = "%.6f" % A4[0], "%.6f" % A4[1]
write_zip(sys.argv[2], [
    ("[Content_Types].xml", content_types("").encode()),
    ("_rels/.rels", rels([(rel + "fixedrepresentation", "/FixedDocumentSequence.fdseq")]).encode()),
    ("FixedDocumentSequence.fdseq", ('<FixedDocumentSequence xmlns="%s"><DocumentReference '
                                     'Source="/Documents/1/FixedDocument.fdoc"/></FixedDocumentSequence>' % ns).encode()),
    ("Documents/1/FixedDocument.fdoc", ('<FixedDocument xmlns="%s"><PageContent Source="Pages/1.fpage"/>'
                                        '</FixedDocument>' % ns).encode()),
    ("Documents/1/Pages/1.fpage", ('<FixedPage xmlns="%s" Width="%s" Height="%s" xml:lang="en-US">'
                                   '<Path Data="M 48,200 L 746,200 746,1074 48,1074 Z" Fill="#FF2060C0"/>'
                                   '</FixedPage>' % (ns, w, h)).encode()),
])
PY

ticket() {  # ticket NAME SETTING...
  local name=$1
  shift
  "$PRINTHOST_MAKE_TICKET" -o "$tmp/$name.xml" "$@"
}
overlay() {  # overlay NAME FILE SETTING...
  local name=$1 file=$2
  shift 2
  ticket "$name" JobZQdmOverlayPrint=ON "JobZQdmOverlayFileName.Ref=$file" JobZQdmOverlayOverlayName.Ref=Shape "$@"
}
ticket create JobZQdmOverlayCreate=ON "JobZQdmOverlayFileName.Ref=$alice/shape.vfo" JobZQdmOverlayOverlayName.Ref=Shape
# The job start's form file dialog, answered with the ticket's file.
printf 'dialog\n  set 1152 "%s"\n  click 1\nend\n' "$alice/shape.vfo" >"$tmp/form.script"
if "$printhost" --root "$root" --user alice print "tarvin 6275" "$tmp/shape.xps" -o "$tmp/created.xps" \
    --ticket "$tmp/create.xml" --script "$tmp/form.script" 2>/dev/null; then
  echo "the create job printed"; exit 1
fi
test -s "$alice/shape.vfo"

overlay back "$alice/shape.vfo" JobZQdmOverlayPrintPages=EvenPage JobZQdmOverlayPrintPlacement=Back
overlay front "$alice/shape.vfo" JobZQdmOverlayPrintPages=OddPage JobZQdmOverlayPrintPlacement=Front
overlay first "$alice/shape.vfo" JobZQdmOverlayPrintPages=1stPageOnly JobZQdmOverlayPrintPlacement=Front
overlay even "$alice/shape.vfo" JobZQdmOverlayPrintPages=EvenPage JobZQdmOverlayPrintPlacement=Front
overlay printer "$alice/shape.vfo" '$ZQdmOverlay=Printer'
# The same jobs through the same pipeline without a form: what the pages
# without the form must look like, whatever the later filters do to a page.
ticket plain
cp "$alice/shape.vfo" "$bob/shape.vfo"
overlay bobs "$bob/shape.vfo"

# Forms whose list names an entry outside "/Resource/Form/": each is the
# good form with one more entry, stored under that name and listed.
"$PRINTHOST_PYTHON" - "$alice" <<'PY'
import io
import sys
import zipfile
alice = sys.argv[1]
data = open(alice + "/shape.vfo", "rb").read()
for file, entry in (("up", "../x"), ("absolute", "/x"), ("backslash", "a\\b")):
    good = zipfile.ZipFile(io.BytesIO(data[224:]))
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo(entry), b"<x/>")
        for name in good.namelist():
            text = good.read(name)
            if name == "parts.txt":
                count = int(text.split(b"\r\n")[0].split(b"=")[1])
                lines = text.split(b"\r\n")[1:]
                text = b"Count=%d\r\n" % (count + 1) + b"\r\n".join(lines[:-1]) + \
                    b"%d=%s,3,application/vnd.ms-package.xps-resourcedictionary+xml\r\n" % (count + 1, entry.encode())
            z.writestr(name, text)
    open("%s/%s.vfo" % (alice, file), "wb").write(data[:224] + out.getvalue())
PY
for unsafe in up absolute backslash; do overlay "$unsafe" "$alice/$unsafe.vfo"; done
# A header of version 1 is no form.
"$PRINTHOST_PYTHON" -c 'import sys; d = bytearray(open(sys.argv[1], "rb").read()); d[4] = 1; open(sys.argv[2], "wb").write(d)' \
  "$alice/shape.vfo" "$alice/version1.vfo"
overlay version1 "$alice/version1.vfo"

print() {  # print JOB TICKET PAGES
  "$printhost" --root "$root" --user alice print "tarvin 6275" "$tmp/fx/good/$1" -o "$tmp/$2.xps" \
    --ticket "$tmp/$2.xml" | grep -q "printed $3 pages"
}
for t in plain back front printer bobs up absolute backslash version1; do print eight.xps $t 8; done
cp "$tmp/plain.xps" "$tmp/eight-plain.xps"
for t in plain first even; do print multi.xps $t "[0-9]*"; done
# Nothing of the forms stays in the temporary folders.
test -z "$(ls -A "$alice/Temp" 2>/dev/null)"

"$PRINTHOST_PYTHON" - "$support" "$tmp" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
sys.path.insert(0, sys.argv[1] + "/../fixtures")
import xps_render
from make_xps import EIGHT_BLOCK, EIGHT_COLOURS

tmp = sys.argv[2]
SHAPE = (0x20, 0x60, 0xC0)
WHITE = (255, 255, 255)
x, y, w, h = EIGHT_BLOCK
block = (x + w / 2, y + h / 2)   # where the page's block and the form's shape both paint
beside = (100, 900)              # where only the form paints
source = xps_render.render_pages("%s/eight-plain.xps" % tmp, 1, 1, 8)


def colour(text):
    return tuple(int(text[i:i + 2], 16) for i in (3, 5, 7))


def check(name, selected, front):
    out = "%s/%s.xps" % (tmp, name)
    xps_render.check_parts(out)
    pages = xps_render.render_pages(out, 1, 1, 8)
    for n, (page, before) in enumerate(zip(pages, source), 1):
        if n not in selected:
            assert page.rows == before.rows, (name, n, "a page without the form changed")
            continue
        assert xps_render.same_colour(page.colour_at(*beside), SHAPE), (name, n, page.colour_at(*beside))
        want = SHAPE if front else colour(EIGHT_COLOURS[n - 1])
        assert xps_render.same_colour(page.colour_at(*block), want), (name, n, page.colour_at(*block), want)


check("back", {2, 4, 6, 8}, front=False)
check("front", {1, 3, 5, 7}, front=True)
for name in ("printer", "bobs", "up", "absolute", "backslash", "version1"):
    check(name, set(), front=False)

# Two documents: the page count runs on across them.
multi = "%s/plain.xps" % tmp
counts = xps_render.page_counts(multi)
assert len(counts) == 2 and sum(counts) >= 3, counts
for name, selected in (("first", {1}), ("even", set(range(2, sum(counts) + 1, 2)))):
    out = "%s/%s.xps" % (tmp, name)
    assert xps_render.page_counts(out) == counts, (name, xps_render.page_counts(out))
    n = 0
    for doc, count in enumerate(counts, 1):
        for page, before in zip(xps_render.render_pages(out, doc, 1, count),
                                xps_render.render_pages(multi, doc, 1, count)):
            n += 1
            has_form = xps_render.same_colour(page.colour_at(*beside), SHAPE)
            assert has_form == (n in selected), (name, doc, n)
            if n not in selected:
                assert page.rows == before.rows, (name, doc, n, "a page without the form changed")
PY
echo ok

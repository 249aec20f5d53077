#!/usr/bin/env bash
# printhost print through the driver's own pipeline, first filter the form
# creator: a create job run as alice stores its first page as a form file in
# her folder (golden header, the archive behind it, goldens of "form.xml" and
# "parts.txt"), is deleted and prints nothing; a package made from the form
# renders like the captured page. A target in bob's folder and a capture that
# fails half-way fail the job, write nothing and leave an old form as it was;
# no temporary file stays. Jobs that are no create request print normally.
# The job start's form file dialog names the ticket's file; a cancelled one
# cancels the job.
set -euo pipefail
printhost=$1
support=$2

source "$(dirname "$0")/../xps/print_root.sh"
setup_print_root
"$printhost" --root "$root" user alice >/dev/null
"$printhost" --root "$root" user bob >/dev/null
grep -q 'library="formcreatefilter.so"' "$driver/pipelineconfig.xml"
alice="$root/users/alice"
bob="$root/users/bob"
mkdir -p "$alice" "$bob"

ticket() {  # ticket NAME SETTING...
  local name=$1
  shift
  "$PRINTHOST_MAKE_TICKET" -o "$tmp/$name.xml" "$@"
}
ticket create JobZQdmOverlayCreate=ON "JobZQdmOverlayFileName.Ref=$alice/Letterhead.vfo" \
  JobZQdmOverlayOverlayName.Ref=Letterhead
ticket form JobZQdmOverlayCreate=ON "JobZQdmOverlayFileName.Ref=$alice/form.vfo" JobZQdmOverlayOverlayName.Ref=Form
ticket plain JobZQdmOverlayCreate=ON "JobZQdmOverlayFileName.Ref=$alice/plain.vfo" \
  JobZQdmOverlayOverlayName.Ref=Plain
ticket bobs JobZQdmOverlayCreate=ON "JobZQdmOverlayFileName.Ref=$bob/stolen.vfo" JobZQdmOverlayOverlayName.Ref=x
ticket broken JobZQdmOverlayCreate=ON "JobZQdmOverlayFileName.Ref=$alice/Letterhead.vfo" \
  JobZQdmOverlayOverlayName.Ref=Broken
ticket nameless JobZQdmOverlayCreate=ON
ticket printer JobZQdmOverlayCreate=ON "JobZQdmOverlayFileName.Ref=$alice/printer.vfo" '$ZQdmOverlay=Printer'
ticket lower JobZQdmOverlayCreate=on "JobZQdmOverlayFileName.Ref=$alice/lower.vfo"

# A create job: the filter deletes it on purpose (exit status 3), with no
# output; one whose form cannot be made fails in the filter (status 1),
# also with no output.
# The job start asks for the form file of a create request (JobZQdmOverlayCreate
# ON): the user names the ticket's file in the dialog, saying yes when it asks
# to replace one.
form_script() {  # form_script PATH: the dialog's answer as --script arguments
  if [ -z "${1:-}" ]; then return; fi
  { printf 'dialog\n  set 1152 "%s"\n' "$1"
    if [ -e "$1" ]; then printf '  answer yes\n'; fi
    printf '  click 1\nend\n'; } >"$tmp/form.script"
  echo --script "$tmp/form.script"
}
expect_ended() {  # expect_ended STATUS TEXT JOB TICKET [PATH]
  local status=0
  # shellcheck disable=SC2046
  "$printhost" --root "$root" --user alice print "tarvin 6275" "$tmp/fx/good/$3" -o "$tmp/out.xps" \
    --ticket "$tmp/$4.xml" $(form_script "${5:-}") 2>"$tmp/err" || status=$?
  [ "$status" = "$1" ] || { echo "create job $3 ($4): exit status $status"; cat "$tmp/err"; exit 1; }
  grep -q "$2" "$tmp/err" || { cat "$tmp/err"; exit 1; }
  test ! -e "$tmp/out.xps"
  # No temporary file of the capture stays.
  test -z "$(ls -A "$alice/Temp")" || { ls -la "$alice/Temp"; exit 1; }
}
expect_deleted() {  # expect_deleted JOB TICKET PATH
  expect_ended 3 "the job was deleted by the driver (filter formcreatefilter)" "$@"
}
expect_failed() {  # expect_failed JOB TICKET PATH: the message says why after the code
  expect_ended 1 "the job failed in filter formcreatefilter (0x[0-9A-F]*): [a-z]" "$@"
  if grep -q "deleted" "$tmp/err"; then cat "$tmp/err"; exit 1; fi
}
expect_printed() {  # expect_printed JOB TICKET PAGES [PATH]
  # shellcheck disable=SC2046
  "$printhost" --root "$root" --user alice print "tarvin 6275" "$tmp/fx/good/$1" -o "$tmp/$2.xps" \
    --ticket "$tmp/$2.xml" $(form_script "${4:-}") | grep -q "printed $3 pages"
}

expect_deleted eight.xps create "$alice/Letterhead.vfo"
expect_deleted form.xps form "$alice/form.vfo"
expect_deleted form-plain.xps plain "$alice/plain.vfo"
cp "$alice/Letterhead.vfo" "$tmp/kept.vfo"
expect_failed eight.xps bobs "$bob/stolen.vfo"
expect_failed form-broken.xps broken "$alice/Letterhead.vfo"
cmp "$alice/Letterhead.vfo" "$tmp/kept.vfo"
test -z "$(ls -A "$bob")"
# A form file dialog that is cancelled cancels the job before any filter.
expect_ended 3 "cancelled by the driver" eight.xps nameless
# A package with tickets of its own asks for no form, so the job start asks
# for no file; the user's ticket asks for a form without naming its file,
# and the filter fails the job saying so.
expect_failed multi.xps nameless
grep -q "(0x80004005): the job asks for a new overlay form, but its ticket names no form file" "$tmp/err" ||
  { cat "$tmp/err"; exit 1; }
expect_printed eight.xps printer 8 "$alice/printer.vfo"
expect_printed eight.xps lower 8
test ! -e "$alice/printer.vfo"
test ! -e "$alice/lower.vfo"

"$PRINTHOST_PYTHON" - "$support" "$tmp" "$alice" <<'PY'
import io
import re
import sys
import zipfile
sys.path.insert(0, sys.argv[1])
sys.path.insert(0, sys.argv[1] + "/../fixtures")
import xps_render
from make_xps import EIGHT_BLOCK, EIGHT_COLOURS, FONT, FORMS, content_types, obfuscate, rels

tmp, alice = sys.argv[2], sys.argv[3]


def form(name):
    data = open("%s/%s" % (alice, name), "rb").read()
    # The archive starts right behind the header and counts from there.
    return data[:224], zipfile.ZipFile(io.BytesIO(data[224:]))


def header_golden(name, width, height, orientation):
    h = bytearray(224)
    h[0:8] = b"VFO3\x02\x00\xe0\x00"
    h[16:16 + len(name)] = name
    h[80:92] = (width.to_bytes(4, "little") + height.to_bytes(4, "little") + b"\x02\x00" +
                orientation.to_bytes(2, "little"))
    return bytes(h)


BASE = r"ZQForm_GP_-?\d+_-?\d+_\d+"
FONT_KEY = "B03B02B2-1AB4-4F6C-8A1A-9FFF9C3A0E46.odttf"

# Jobs that are no create request come out whole.
for name in ("printer", "lower"):
    out = "%s/%s.xps" % (tmp, name)
    xps_render.check_parts(out)
    assert xps_render.page_counts(out) == [8], (name, xps_render.page_counts(out))

# The eight-page job: page 1 of A4 portrait with its font.
head, z = form("Letterhead.vfo")
assert head == header_golden(b"Letterhead", 2100, 2970, 1), head.hex()
names = z.namelist()
assert len(names) == 3 and names[1:] == ["form.xml", "parts.txt"], names
assert re.fullmatch(BASE + "/" + FONT_KEY, names[0]), names
for info in z.infolist():
    assert info.compress_type == 8 and info.date_time == (1980, 1, 0, 0, 0, 0), info
assert z.read("parts.txt") == ("Count=1\r\n1=%s,2,application/vnd.ms-package.obfuscated-opentype\r\n"
                               % names[0]).encode()

# A package of one page painted with the form's brush renders like page 1.
ns, rel = FORMS["xps"]
parts = [line.split(",") for line in z.read("parts.txt").decode().split("\r\n")[1:] if line]
width, height = 793.700787, 1122.519685
package = "%s/from-form.xps" % tmp
with zipfile.ZipFile(package, "w", zipfile.ZIP_DEFLATED) as out:
    overrides = "".join('<Override PartName="/Resource/Form/%s" ContentType="%s"/>' % (p[0].split("=", 1)[1], p[2])
                        for p in parts)
    overrides += ('<Override PartName="/Resource/Form/form.xml" '
                  'ContentType="application/vnd.ms-package.xps-resourcedictionary+xml"/>')
    out.writestr("[Content_Types].xml", content_types(overrides))
    out.writestr("_rels/.rels", rels([(rel + "fixedrepresentation", "/FixedDocumentSequence.fdseq")]))
    out.writestr("FixedDocumentSequence.fdseq",
                 '<FixedDocumentSequence xmlns="%s"><DocumentReference Source="/Documents/1/FixedDocument.fdoc"/>'
                 '</FixedDocumentSequence>' % ns)
    out.writestr("Documents/1/FixedDocument.fdoc",
                 '<FixedDocument xmlns="%s"><PageContent Source="Pages/1.fpage"/></FixedDocument>' % ns)
    out.writestr("Documents/1/Pages/1.fpage",
                 '<FixedPage xmlns="%s" Width="%s" Height="%s" xml:lang="en-US">'
                 '<FixedPage.Resources><ResourceDictionary Source="/Resource/Form/form.xml"/></FixedPage.Resources>'
                 '<Path Data="M 0,0 L %s,0 %s,%s 0,%s Z" Fill="{StaticResource ZQFormKey}"/></FixedPage>'
                 % (ns, width, height, width, width, height, height))
    out.writestr("Documents/1/Pages/_rels/1.fpage.rels",
                 rels([(rel + "required-resource", "/Resource/Form/" + n) for n in names[:-1]]))
    for n in names[:-1]:
        data = z.read(n)
        if n.endswith(".odttf"):  # as the package writer stores a font of kind 2
            data = obfuscate(data, n.rsplit("/", 1)[1][:-len(".odttf")])
        out.writestr("Resource/Form/" + n, data)
captured = xps_render.render("%s/fx/good/eight.xps" % tmp, 1, dpi=48)
made = xps_render.render(package, 1, dpi=48)
assert (made.width, made.height) == (captured.width, captured.height)
differ = sum(1 for y in range(made.height) if made.rows[y] != captured.rows[y] for x in range(made.width)
             if not xps_render.same_colour(made._pixel(x, y), captured._pixel(x, y)))
assert differ <= made.width * made.height // 500, ("pixels differ", differ)
x, y, w, h = EIGHT_BLOCK
colour = tuple(int(EIGHT_COLOURS[0][i:i + 2], 16) for i in (3, 5, 7))
assert xps_render.same_colour(made.colour_at(x + w / 2, y + h - 10), colour)
assert made.ink_box(0, 0, width, y) is not None, "the page number is missing"

# The fixture page with a font, an image and a remote dictionary that
# references the image, against goldens; entry names as the archive has them.
# The plain font the page uses without listing it goes with the page, so the
# form holds it too.
head, z = form("form.xps".replace(".xps", ".vfo"))
assert head == header_golden(b"Form", 2100, 2970, 1), head.hex()
names = z.namelist()
assert len(names) == 6 and names[4:] == ["form.xml", "parts.txt"], names
font, image, plain, dictionary = names[:4]
assert re.fullmatch(BASE + "/" + FONT_KEY, font) and re.fullmatch(BASE + r"\.png", image), names
assert re.fullmatch(BASE + r"\.ttf", plain) and re.fullmatch(BASE + r"\.dict", dictionary), names
fx = zipfile.ZipFile("%s/fx/good/form.xps" % tmp)
# The pipeline hands fonts over plain; the form keeps them so, and the kind
# tells the form-print filter to have them obfuscated again.
assert z.read(font) == open(FONT, "rb").read(), "the font changed"
assert z.read(image) == fx.read("Resources/Images/gradient.png"), "the image changed"
assert z.read(plain) == fx.read("Resources/Fonts/unlisted.ttf"), "the plain font changed"
assert z.read("parts.txt").decode() == (
    "Count=4\r\n"
    "1=%s,2,application/vnd.ms-package.obfuscated-opentype\r\n"
    "2=%s,0,image/png\r\n"
    "3=%s,3,application/vnd.ms-package.xps-resourcedictionary+xml\r\n"
    "4=%s,1,application/vnd.ms-opentype\r\n" % (font, image, dictionary, plain))
key = "http://schemas.microsoft.com/xps/2005/06/resourcedictionary-key"
assert z.read(dictionary).decode() == (
    '<?xml version="1.0" encoding="utf-8"?>'
    '<ResourceDictionary xmlns="%s" xmlns:x="%s">'
    '<ImageBrush x:Key="Gradient" ImageSource="/Resource/Form/%s" Viewbox="0,0,64,64" ViewboxUnits="Absolute" '
    'Viewport="464,300,256,256" ViewportUnits="Absolute"/></ResourceDictionary>' % (ns, key, image))
assert z.read("form.xml").decode() == (
    '<?xml version="1.0" encoding="utf-8"?>'
    '<ResourceDictionary xmlns = "%s" xmlns:x="%s"> '
    '<VisualBrush x:Key="ZQFormKey" Viewbox="0,0,816.000000,1056.000000" Viewport="0,0,816.000000,1056.000000" '
    'ViewportUnits="Absolute" ViewboxUnits="Absolute" TileMode="None"> <VisualBrush.Visual> <Canvas>'
    '<Canvas.Resources><ResourceDictionary Source="/Resource/Form/%s"/></Canvas.Resources>'
    '<Path Data="M 48,48 L 768,48 768,200 48,200 Z" Fill="#FFDDEEFF"/>'
    '<Glyphs FontUri="/Resource/Form/%s" FontRenderingEmSize="48" OriginX="96" OriginY="140" '
    'UnicodeString="A&amp;B" Fill="#FF000000"/>'
    '<Glyphs FontUri="/Resource/Form/%s" FontRenderingEmSize="24" OriginX="96" OriginY="640" '
    'UnicodeString="unlisted" Fill="#FF000000"/>'
    '<Path Data="M 96,300 L 352,300 352,556 96,556 Z"><Path.Fill>'
    '<ImageBrush ImageSource="/Resource/Form/%s" Viewbox="0,0,64,64" ViewboxUnits="Absolute" '
    'Viewport="96,300,256,256" ViewportUnits="Absolute"/></Path.Fill></Path>'
    '<Path Data="M 464,300 L 720,300 720,556 464,556 Z" Fill="{StaticResource Gradient}"/>'
    '</Canvas></VisualBrush.Visual></VisualBrush></ResourceDictionary>' % (ns, key, dictionary, font, plain, image))

# A page without resources.
head, z = form("plain.vfo")
assert head == header_golden(b"Plain", 2100, 2970, 1), head.hex()
assert z.namelist() == ["form.xml", "parts.txt"], z.namelist()
assert z.read("parts.txt") == b"Count=0\r\n"
PY
echo ok

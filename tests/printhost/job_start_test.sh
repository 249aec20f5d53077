#!/usr/bin/env bash
# printhost print runs the driver's job start before the pipeline, with a
# stand-in uiproc scripted through its environment: a printer that asks for
# the login dialog at print time and a user who cancels it gets no output and
# no job left in the queue; the same user confirming prints. A ticket asking
# for overlay creation gets the form file the dialog chose: the form filter
# writes it there and the path is stored for the job.
set -euo pipefail
printhost=$1
support=$2
fake_uiproc=$3

source "$(dirname "$0")/../xps/print_root.sh"
setup_print_root
rm -f "$driver/uiproc.so"
cp "$fake_uiproc" "$driver/uiproc.so"
ph() { "$printhost" --root "$root" "$@"; }
ph user alice >/dev/null
alice="$root/users/alice"
mkdir -p "$alice"

# DevOption: user authentication on the machine (feature row 10, option 1),
# the dialog at print time when asked, and account tracking (row 11) when
# asked.
devoption() {  # devoption POPUP [ACCOUNT_TRACK]
  "$PRINTHOST_PYTHON" - "$1" "${2:-0}" <<'PY'
import sys
b = bytearray(972)
b[692:696] = (13).to_bytes(4, "little")
b[696 + 4 * 10:700 + 4 * 10] = (1).to_bytes(4, "little")
b[696 + 4 * 11:700 + 4 * 11] = int(sys.argv[2]).to_bytes(4, "little")
b[964:966] = int(sys.argv[1]).to_bytes(2, "little")
print(b.hex())
PY
}
ph data set "tarvin 6275" "DevOption=binary:$(devoption 1)"
job="$tmp/fx/good/eight.xps"
# The user's key of the printer, where the job start leaves the job values.
key="HKCU\\Software\\ARVELON\\ARVELON tarvin 6275 PS\\tarvin 6275"

if FAKE_UIPROC_DIALOGS=2 ph --user alice print "tarvin 6275" "$job" -o "$tmp/refused.xps" 2>"$tmp/err"; then
  echo "a refused login printed"; exit 1
fi
grep -q "cancelled by the driver" "$tmp/err" || { cat "$tmp/err"; exit 1; }
test ! -e "$tmp/refused.xps"
test "$(ph --user alice reg get "$key" UserAuthSet)" = "dword:0"

FAKE_UIPROC_DIALOGS=1 ph --user alice print "tarvin 6275" "$job" -o "$tmp/confirmed.xps" | grep -q "printed 8 pages"
test "$(ph --user alice reg get "$key" UserAuthSet)" = "dword:1"

# print --script: a script that went wrong fails the command and the job does
# not print (here no dialog opens at all, so a block is left unused), and a
# line outside a dialog block has nothing to act on.
printf 'dialog\n  click 1\nend\n' > "$tmp/unused.script"
printf 'click 1\n' > "$tmp/toplevel.script"
for s in unused toplevel; do
  if FAKE_UIPROC_DIALOGS=1 ph --user alice print "tarvin 6275" "$job" -o "$tmp/$s.xps" --script "$tmp/$s.script" \
      2>"$tmp/err"; then
    echo "a failed script printed ($s)"; exit 1
  fi
  test ! -e "$tmp/$s.xps"
done
grep -q 'line 1: "click" needs a dialog' "$tmp/err" || { cat "$tmp/err"; exit 1; }

# With account tracking on too: the job's ticket in the output is the one the
# job start handed back, so it holds each job-event element of a job that
# goes ahead (job name, user authentication with the dialog's user, account
# track) once, and the password only enciphered.
ph data set "tarvin 6275" "DevOption=binary:$(devoption 1 1)"
FAKE_UIPROC_DIALOGS=1 ph --user alice print "tarvin 6275" "$job" -o "$tmp/tracked.xps" | grep -q "printed 8 pages"
"$PRINTHOST_PYTHON" - "$tmp/tracked.xps" <<'PY'
import posixpath, re, sys, zipfile
import xml.etree.ElementTree as ET
z = zipfile.ZipFile(sys.argv[1])
rels = ET.fromstring(z.read("_rels/FixedDocumentSequence.fdseq.rels"))
[target] = [r.get("Target") for r in rels if r.get("Type").endswith("/printticket")]
text = z.read(posixpath.normpath(posixpath.join("/", target)).lstrip("/")).decode()
[zq] = re.findall(r'xmlns:(\w+)="[^"]*/printschema/Corvid"', text)
for name in ["JobName", "JobUserAuthentication", "JobAuthUser", "JobAuthPassword", "JobAuthServerType",
             "JobDepartmentPassword"]:
    assert text.count('name="%s:%s"' % (zq, name)) == 1, (name, text)
assert re.search(r'name="%s:JobName"><psf:Value [^>]*>@PJL SET JOBNAME=\\?"eight.xps\\?"<' % zq, text), text
assert re.search(r'name="%s:JobUserAuthentication"><psf:Option name="%s:User"/>' % (zq, zq), text), text
assert re.search(r'name="%s:JobAuthUser"><psf:Value [^>]*>dialog user<' % zq, text), text
assert re.search(r'name="%s:JobAuthPassword"><psf:Value [^>]*>[0-9A-F]{32,}<' % zq, text), text
PY

# Overlay creation, with no authentication in the way.
ph data set "tarvin 6275" "DevOption=binary:$(devoption 0)"
"$PRINTHOST_MAKE_TICKET" -o "$tmp/create.xml" JobZQdmOverlayCreate=ON
if FAKE_UIPROC_FORM_PATH="$alice/Chosen.vfo" FAKE_UIPROC_FORM_NAME=Chosen \
    ph --user alice print "tarvin 6275" "$job" -o "$tmp/create.xps" --ticket "$tmp/create.xml" 2>"$tmp/err"; then
  echo "an overlay-creation job printed"; exit 1
fi
grep -q "the job was deleted" "$tmp/err" || { cat "$tmp/err"; exit 1; }
test -s "$alice/Chosen.vfo"
test "$(ph --user alice reg get "$key" CreateFormPath_XPS)" = "sz:$alice/Chosen.vfo"
test "$(ph --user alice reg get "$key" CreateFormName_XPS)" = "sz:Chosen"
test "$(ph --user alice reg get "$key" Form1)" = "sz:$alice/Chosen.vfo"

# A cancelled form dialog cancels the job: nothing is written anywhere.
rm -f "$alice/Chosen.vfo"
if ph --user alice print "tarvin 6275" "$job" -o "$tmp/cancelled.xps" --ticket "$tmp/create.xml" 2>"$tmp/err"; then
  echo "a job whose form dialog was cancelled printed"; exit 1
fi
grep -q "cancelled by the driver" "$tmp/err" || { cat "$tmp/err"; exit 1; }
test ! -e "$alice/Chosen.vfo"
test ! -e "$tmp/cancelled.xps"
echo ok

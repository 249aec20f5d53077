#!/usr/bin/env bash
# The job-ticket writer's elements in what printhost ticket and printhost
# capabilities give for the default settings and for settings files brought
# in with printhost settings import (stamps, copy protection, secure print),
# and for a machine with user authentication whose user's credentials came
# in with printhost settings personal, pinned by golden files; a ticket converted back with --apply and asked for
# again, and a capabilities document, hold each private element once.
#
# PRINTHOST_UPDATE_GOLDEN=1 writes the results as the new golden files.
set -euo pipefail
printhost=$1
fixtures=$2
source "$(dirname "$0")/fresh_root.sh"
fresh_root
P="tarvin 6275"
"$printhost" add-printer "$P" >/dev/null

"$printhost" ticket "$P" >"$tmp/ticket.xml"
"$printhost" capabilities "$P" >"$tmp/caps.xml"

# The private elements at the root: a ticket's whole (the date and the user
# masked), the capabilities' kinds, names and option names.
cat >"$tmp/elements.py" <<'PY'
import re, sys, xml.etree.ElementTree as ET
PSF = "{http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework}"
kind, path = sys.argv[1:]
text = open(path, encoding="utf-8").read()
corvid = re.search(r'xmlns:(\w+)="[^"]*/Corvid"', text)
assert corvid and corvid.group(1) == "zq", "the private namespace is declared once as zq"
assert text.count("/Corvid\"") == 1, "one declaration"
ET.register_namespace("psf", PSF[1:-1])
root = ET.fromstring(text)
names = []
out = []
for child in root:
    name = child.get("name", "")
    if not name.startswith("zq:"):
        continue
    names.append((child.tag, name))
    if kind == "ticket":
        s = ET.tostring(child, encoding="unicode")
        s = re.sub(r'xmlns:\w+="[^"]*" ?', "", s).replace(" >", ">")
        s = re.sub(r"@DATE=\d{8}", "@DATE=YYYYMMDD", s)
        s = re.sub(r'USERNAME="[^"]*"', 'USERNAME="USER"', s)
        # Enciphered values change with every call.
        s = re.sub(r'(Password"><psf:Value xsi:type="xsd:string">)[0-9A-F]+<', r"\1[enciphered]<", s)
        out.append(s)
    else:
        options = [o.get("name") for o in child.findall(PSF + "Option")]
        line = "%s %s" % (child.tag.replace(PSF, ""), name)
        if options:
            line += " " + ",".join(options)
        out.append(line)
dup = sorted({n for n in names if names.count(n) > 1})
assert not dup, "twice: %s" % dup
# Numbered elements in a row make one line: "zq:PageEditLine0..64".
lines = []
for line in out:
    m = re.fullmatch(r"(\w+ zq:\D+)(\d+)", line)
    prev = re.fullmatch(r"(\w+ zq:\D+)(\d+)\.\.(\d+)", lines[-1]) if lines else None
    if m and prev and prev.group(1) == m.group(1) and int(prev.group(3)) + 1 == int(m.group(2)):
        lines[-1] = "%s%s..%s" % (prev.group(1), prev.group(2), m.group(2))
    elif m:
        lines.append("%s%s..%s" % (m.group(1), m.group(2), m.group(2)))
    else:
        lines.append(line)
print("\n".join(lines))
PY
"$PRINTHOST_PYTHON" "$tmp/elements.py" ticket "$tmp/ticket.xml" >"$tmp/ticket.elements"
"$PRINTHOST_PYTHON" "$tmp/elements.py" caps "$tmp/caps.xml" >"$tmp/caps.elements"
if [ -n "${PRINTHOST_UPDATE_GOLDEN:-}" ]; then
  cp "$tmp/ticket.elements" "$fixtures/default_ticket.elements"
  cp "$tmp/caps.elements" "$fixtures/default_capabilities.elements"
fi
diff "$fixtures/default_ticket.elements" "$tmp/ticket.elements"
diff "$fixtures/default_capabilities.elements" "$tmp/caps.elements"

# Converted back and asked again: the same private elements, each once.
"$printhost" ticket-to-settings "$P" "$tmp/ticket.xml" --apply >/dev/null
"$printhost" ticket "$P" >"$tmp/again.xml"
"$PRINTHOST_PYTHON" "$tmp/elements.py" ticket "$tmp/again.xml" | diff "$tmp/ticket.elements" -
"$printhost" capabilities "$P" >"$tmp/caps2.xml"
"$PRINTHOST_PYTHON" "$tmp/elements.py" caps "$tmp/caps2.xml" | diff "$tmp/caps.elements" -

# Settings files brought in with printhost settings import: each row's
# private elements pinned, and again each once after the ticket went back
# into the settings.
"$printhost" settings export "$P" "$tmp/base.txt"
import_row() {
  local name=$1 edits=$2
  perl -pe "$edits" "$tmp/base.txt" >"$tmp/$name.txt"
  ! cmp -s "$tmp/base.txt" "$tmp/$name.txt"
  "$printhost" settings import "$P" "$tmp/$name.txt"
  "$printhost" ticket "$P" >"$tmp/$name.xml"
  "$PRINTHOST_PYTHON" "$tmp/elements.py" ticket "$tmp/$name.xml" >"$tmp/$name.elements"
  if [ -n "${PRINTHOST_UPDATE_GOLDEN:-}" ]; then cp "$tmp/$name.elements" "$fixtures/$name.elements"; fi
  diff "$fixtures/$name.elements" "$tmp/$name.elements"
  "$printhost" ticket-to-settings "$P" "$tmp/$name.xml" --apply >/dev/null
  "$printhost" ticket "$P" >"$tmp/$name.again.xml"
  "$PRINTHOST_PYTHON" "$tmp/elements.py" ticket "$tmp/$name.again.xml" | diff "$tmp/$name.elements" -
  "$printhost" settings import "$P" "$tmp/base.txt"
}
import_row stamps 's/^DateTimePageNo.bDateTime=0\r$/DateTimePageNo.bDateTime=1\r/; s/^bHeadFooter=0\r$/bHeadFooter=1\r/; s/^bNumbering=0\r$/bNumbering=1\r/'
import_row copy_protection 's/^bCopyProtect=0\r$/bCopyProtect=1\r/; s/^nStampType=0\r$/nStampType=2\r/; s/^bTimeDate=0\r$/bTimeDate=1\r/; s/^nTimeFormat=0\r$/nTimeFormat=1\r/; s/^bSerialNo=0\r$/bSerialNo=1\r/'
import_row secure_print 's/^nOutputMethod=0\r$/nOutputMethod=3\r/'

# Authentication with stored credentials: the machine authenticates users and
# tracks departments (DevOption feature rows 10 and 11 on), and the user's
# credentials come from a personal-information file. The ticket carries them
# with the passwords enciphered only; the capabilities follow the machine.
devoption() {
  "$PRINTHOST_PYTHON" - <<'PY'
b = bytearray(972)
b[692:696] = (13).to_bytes(4, "little")
b[696 + 4 * 10:700 + 4 * 10] = (1).to_bytes(4, "little")
b[696 + 4 * 11:700 + 4 * 11] = (1).to_bytes(4, "little")
print(b.hex())
PY
}
"$printhost" data set "$P" "DevOption=binary:$(devoption)" >/dev/null
printf '[PersonalInfo]\r\nZQUserName=alice\r\nZQUserKey=Pw-Plain-7261\r\nZQSectionName=Sales\r\nZQSectionKey=80417263\r\nServerSetting=2\r\n' \
  >"$tmp/personal.ini"
"$printhost" settings personal "$P" "$tmp/personal.ini"
"$printhost" ticket "$P" >"$tmp/credentials.xml"
"$printhost" capabilities "$P" >"$tmp/credentials_caps.xml"
for plain in Pw-Plain-7261 80417263; do
  if grep -q "$plain" "$tmp/credentials.xml" "$tmp/credentials_caps.xml"; then
    echo "the plain password $plain is in the ticket"; exit 1
  fi
done
"$PRINTHOST_PYTHON" "$tmp/elements.py" ticket "$tmp/credentials.xml" >"$tmp/credentials.elements"
"$PRINTHOST_PYTHON" "$tmp/elements.py" caps "$tmp/credentials_caps.xml" >"$tmp/credentials_caps.elements"
if [ -n "${PRINTHOST_UPDATE_GOLDEN:-}" ]; then
  cp "$tmp/credentials.elements" "$fixtures/stored_credentials.elements"
  cp "$tmp/credentials_caps.elements" "$fixtures/stored_credentials_capabilities.elements"
fi
diff "$fixtures/stored_credentials.elements" "$tmp/credentials.elements"
diff "$fixtures/stored_credentials_capabilities.elements" "$tmp/credentials_caps.elements"

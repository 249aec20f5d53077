#!/usr/bin/env bash
# printhost print end to end: a printer whose pipeline is two identity filters
# turns the fixture jobs into packages that render like their input and keep
# the obfuscated font byte for byte; a broken job leaves no output.
set -euo pipefail
printhost=$1
filter=$2
make_xps=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

python3 "$make_xps" "$tmp/fx"
root="$tmp/root"
"$printhost" init --root "$root" >/dev/null
"$printhost" --root "$root" add-printer "tarvin 6275" >/dev/null
driver="$root/spool/drivers/x64/3"
cp "$filter" "$driver/identityfilter.so"

# The empty pipeline first (no configuration file), then two filters.
"$printhost" --root "$root" print "tarvin 6275" "$tmp/fx/good/multi.xps" -o "$tmp/plain.xps" | grep -q "printed 3 pages"
cat > "$driver/pipelineconfig.xml" <<'XML'
<?xml version="1.0" encoding="utf-8"?>
<Pipeline>
  <Filter name="first" library="identityfilter.so" clsid="{5E2D6C1A-0B7F-4C1E-9A3D-7F60C2B81001}"/>
  <Filter name="rewrite" library="identityfilter.so" clsid="{5E2D6C1A-0B7F-4C1E-9A3D-7F60C2B81004}"/>
</Pipeline>
XML
for job in multi.xps multi.oxps; do
  "$printhost" --root "$root" print "tarvin 6275" "$tmp/fx/good/$job" -o "$tmp/out-$job" | grep -q "printed 3 pages"
done

python3 - "$tmp" <<'PY'
import os, struct, subprocess, sys, zipfile, zlib
tmp = sys.argv[1]

def pixels(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, head = 8, b"", None
    while pos < len(data):
        n, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if tag == b"IHDR": head = struct.unpack(">IIBBBBB", body)
        if tag == b"IDAT": idat += body
        pos += 12 + n
    width, height, depth, ctype = head[:4]
    assert depth == 8 and head[6] == 0, head
    bpp = {2: 3, 6: 4, 0: 1, 4: 2}[ctype]
    raw, stride, rows, prev = zlib.decompress(idat), width * bpp, [], bytearray(width * bpp)
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, b"".join(rows)

def render(xps, doc, prefix):
    subprocess.run(["xpstopng", "-r", "48", "-d", str(doc), xps, prefix], check=True, capture_output=True)
    return sorted(f for f in os.listdir(tmp) if f.startswith(os.path.basename(prefix) + "-"))

for job in ["multi.xps", "multi.oxps"]:
    src, out = os.path.join(tmp, "fx/good", job), os.path.join(tmp, "out-" + job)
    for doc, pages in [(1, 2), (2, 1)]:
        a = render(src, doc, os.path.join(tmp, "in%s%d" % (job[-4:], doc)))
        b = render(out, doc, os.path.join(tmp, "out%s%d" % (job[-4:], doc)))
        assert len(a) == len(b) == pages, (job, doc, a, b)
        for fa, fb in zip(a, b):
            pa, pb = pixels(os.path.join(tmp, fa)), pixels(os.path.join(tmp, fb))
            assert pa == pb, "%s document %d renders differently (%s, %s)" % (job, doc, fa, fb)
            # The text is there: dark pixels in the band the glyphs sit in.
            w, h, px = pa
            bpp = len(px) // (w * h)
            band = px[int(h * 0.10) * w * bpp:int(h * 0.16) * w * bpp]
            assert min(band[i] for i in range(0, len(band), bpp)) < 64, "no text rendered in " + fa
    # The obfuscated font and every page come out byte for byte.
    zin, zout = zipfile.ZipFile(src), zipfile.ZipFile(out)
    font = [n for n in zin.namelist() if n.endswith(".odttf")][0]
    assert zin.read(font) == zout.read(font), "obfuscated font changed"
    for n in zin.namelist():
        if n.endswith(".fpage"):
            assert zin.read(n) == zout.read(n), n
print("renderings and fonts match")
PY

# A broken job: an error naming the part, no output file, the queue empty.
if "$printhost" --root "$root" print "tarvin 6275" "$tmp/fx/bad/missing_page.xps" -o "$tmp/bad.xps" 2>"$tmp/err"; then
  echo "a broken job must fail"; exit 1
fi
grep -q "/Documents/1/Pages/2.fpage" "$tmp/err"
test ! -e "$tmp/bad.xps"
test -z "$(ls -A "$tmp" | grep '^\.' || true)"
if "$printhost" --root "$root" print "no such printer" "$tmp/fx/good/multi.xps" -o "$tmp/x.xps" 2>/dev/null; then
  echo "an unknown printer must fail"; exit 1
fi
echo ok

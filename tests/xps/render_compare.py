#!/usr/bin/env python3
"""Checks that an XPS package printed through a pipeline renders like its input.

render_compare.py IN OUT PAGES... [--same-bytes]

PAGES gives the page count of each fixed document in order (e.g. 2 1). Every
page of IN and OUT is rendered with xpstopng and compared pixel by pixel, and
each page must show text (dark pixels in the band where the fixtures' text
sits). With --same-bytes the obfuscated font and every page's markup must also
come out byte for byte.
"""
import os
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib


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
    folder, base = os.path.split(prefix)
    return sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.startswith(base + "-"))


def compare(src, out, pages, same_bytes=False):
    with tempfile.TemporaryDirectory() as tmp:
        for doc, count in enumerate(pages, start=1):
            a = render(src, doc, os.path.join(tmp, "in%d" % doc))
            b = render(out, doc, os.path.join(tmp, "out%d" % doc))
            assert len(a) == len(b) == count, (src, doc, a, b)
            for fa, fb in zip(a, b):
                pa, pb = pixels(fa), pixels(fb)
                assert pa == pb, "%s document %d renders differently (%s, %s)" % (out, doc, fa, fb)
                w, h, px = pa
                bpp = len(px) // (w * h)
                band = px[int(h * 0.10) * w * bpp:int(h * 0.16) * w * bpp]
                assert min(band[i] for i in range(0, len(band), bpp)) < 64, "no text rendered in " + fa
    if same_bytes:
        zin, zout = zipfile.ZipFile(src), zipfile.ZipFile(out)
        font = [n for n in zin.namelist() if n.endswith(".odttf")][0]
        assert zin.read(font) == zout.read(font), "obfuscated font changed"
        for n in zin.namelist():
            if n.endswith(".fpage"):
                assert zin.read(n) == zout.read(n), n


def main(argv):
    same = "--same-bytes" in argv
    args = [a for a in argv if a != "--same-bytes"]
    if len(args) < 3:
        sys.exit(__doc__)
    compare(args[0], args[1], [int(n) for n in args[2:]], same)
    print("%s renders like %s" % (args[1], args[0]))


if __name__ == "__main__":
    main(sys.argv[1:])

#!/usr/bin/env python3
"""Renders the pages of XPS packages with xpstopng and looks at them.

As a module (the filter tests import it from tests/support):
  check_parts(xps)            every XML part of the package parses (Python's
                              parser); returns the names checked
  check_tickets(xps, every_part=True)
                              the parts parse, every document and page names a
                              ticket part (with every_part), and no ticket keeps
                              a Devmode-namespace Feature, ParameterInit or
                              Property; returns the ticket parts
  page_counts(xps)            the number of pages of each fixed document
  render_pages(xps, doc=1, first=1, last=None, dpi=48, crop=None, png=False)
                              pages of a document as Pictures (crop: only the
                              part (x, y, width, height) in page units; png:
                              the PNG files' bytes instead); fails when a
                              page has no picture or xpstopng reports "Error
                              getting page" or "Error rendering page" (it exits
                              0 even then: a FixedPage without xml:lang is
                              such a page)
  render(xps, page, doc=1, dpi=48, crop=None)
                              one page
  render_all(xps, dpi=48)     every page of every document, [[Picture]]
  Picture.colour_at(x, y)     (r, g, b) at a point in page units (1/96 inch)
  Picture.ink_box(x0, y0, x1, y1, limit=160)
                              the box (page units) of the pixels inside the
                              region darker than limit in some channel, or None
  same_colour(a, b, tolerance=40)
  compare(src, out, pages, same_bytes=False)
                              OUT renders pixel for pixel like SRC

As a program:
  xps_render.py compare IN OUT PAGES... [--same-bytes]
        PAGES: the page count of each document of IN in order (e.g. 2 1);
        every page must also show text in the band where the fixtures' text
        sits; --same-bytes: the obfuscated font and every page's markup come
        out byte for byte
  xps_render.py parts XPS
  xps_render.py probe XPS PAGE X Y [--doc N] [--dpi D]
        prints the colour at (X, Y) page units as #rrggbb
  xps_render.py ink XPS PAGE X0 Y0 X1 Y1 [--doc N] [--dpi D]
        prints the ink box of the region, or "none"
"""
import os
import posixpath
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib
import xml.etree.ElementTree as ET

XML_SUFFIXES = (".xml", ".rels", ".fdseq", ".fdoc", ".fpage", ".dict")


class RenderError(AssertionError):
    pass


class Picture:
    """An 8-bit PNG read into rows of pixels; coordinates in page units."""

    def __init__(self, path, dpi, origin=(0, 0)):
        self.path, self.dpi, self.origin = path, dpi, origin
        self.width, self.height, self.bpp, self.rows = read_png(path)

    def _pixel(self, px, py):
        px = min(max(int(px), 0), self.width - 1)
        py = min(max(int(py), 0), self.height - 1)
        row = self.rows[py]
        p = row[px * self.bpp:(px + 1) * self.bpp]
        return (p[0], p[0], p[0]) if self.bpp <= 2 else (p[0], p[1], p[2])

    def _to_pixels(self, x, y):
        k = self.dpi / 96.0
        return (x - self.origin[0]) * k, (y - self.origin[1]) * k

    def colour_at(self, x, y):
        return self._pixel(*self._to_pixels(x, y))

    def ink_box(self, x0, y0, x1, y1, limit=160):
        k = self.dpi / 96.0
        (px0, py0), (px1, py1) = self._to_pixels(x0, y0), self._to_pixels(x1, y1)
        found = None
        for py in range(max(int(py0), 0), min(int(py1) + 1, self.height)):
            for px in range(max(int(px0), 0), min(int(px1) + 1, self.width)):
                if min(self._pixel(px, py)) < limit:
                    if found is None:
                        found = [px, py, px, py]
                    else:
                        found = [min(found[0], px), min(found[1], py), max(found[2], px), max(found[3], py)]
        if found is None:
            return None
        return (found[0] / k + self.origin[0], found[1] / k + self.origin[1],
                found[2] / k + self.origin[0], found[3] / k + self.origin[1])


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise RenderError("%s is no PNG picture" % path)
    pos, idat, head = 8, b"", None
    while pos < len(data):
        n, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if tag == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        if tag == b"IDAT":
            idat += body
        pos += 12 + n
    width, height, depth, ctype = head[:4]
    if depth != 8 or head[6] != 0:
        raise RenderError("%s: unexpected PNG form %r" % (path, head))
    bpp = {2: 3, 6: 4, 0: 1, 4: 2}[ctype]
    raw, stride, rows, prev = zlib.decompress(idat), width * bpp, [], bytearray(width * bpp)
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, bpp, rows


def check_parts(xps):
    """Every XML part parses; the names checked come back."""
    checked = []
    with zipfile.ZipFile(xps) as z:
        for name in z.namelist():
            if name.lower().endswith(XML_SUFFIXES) or name == "[Content_Types].xml":
                try:
                    ET.fromstring(z.read(name))
                except ET.ParseError as e:
                    raise RenderError("%s: part %s does not parse: %s" % (xps, name, e))
                checked.append(name)
    if not checked:
        raise RenderError("%s holds no XML part" % xps)
    return checked


PSF = "{http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework}"
ZQDM = "http://schemas.arvelon.com/windows/printing/printschema/Devmode"


def check_tickets(xps, every_part=True):
    """Every part parses, every document and page names a ticket part (unless
    every_part is false), and no ticket keeps a Devmode-namespace Feature,
    ParameterInit or Property."""
    check_parts(xps)
    z = zipfile.ZipFile(xps)
    names = set(z.namelist())

    def ticket_of(part):
        folder, base = posixpath.split(part)
        rels = posixpath.join(folder, "_rels", base + ".rels")
        if rels not in names:
            if every_part:
                raise RenderError("%s: %s has no relationships" % (xps, part))
            return None
        for r in ET.fromstring(z.read(rels)):
            if r.get("Type", "").endswith("/printticket"):
                target = r.get("Target")
                return target.lstrip("/") if target.startswith("/") else posixpath.normpath(posixpath.join(folder, target))
        if every_part:
            raise RenderError("%s: %s names no ticket part" % (xps, part))
        return None

    tickets = set()
    for name in names:
        if name.endswith((".fdoc", ".fpage")):
            tickets.add(ticket_of(name))
        if name.endswith(".fdseq"):
            try:
                tickets.add(ticket_of(name))
            except RenderError:
                pass
    tickets.discard(None)
    for t in tickets:
        root = ET.fromstring(z.read(t))
        declared = {}
        for event, (prefix, uri) in ET.iterparse(z.open(t), events=["start-ns"]):
            declared[prefix] = uri
        private = [p + ":" for p, uri in declared.items() if uri == ZQDM]
        for element in root.iter():
            if element.tag in (PSF + "Feature", PSF + "ParameterInit", PSF + "Property"):
                name = element.get("name", "")
                if any(name.startswith(p) for p in private):
                    raise RenderError("%s: %s keeps %s" % (xps, t, name))
    return tickets


def _local(tag):
    return tag.rsplit("}", 1)[-1]


def page_counts(xps):
    """The page count of each fixed document, from the package's own markup."""
    with zipfile.ZipFile(xps) as z:
        names = {n.lower(): n for n in z.namelist()}

        def read(part):
            return z.read(names[part.lstrip("/").lower()])
        rels = ET.fromstring(read("_rels/.rels"))
        seq = next(r.get("Target") for r in rels if r.get("Type", "").endswith("/fixedrepresentation"))
        seq = "/" + seq.lstrip("/")
        counts = []
        for ref in ET.fromstring(read(seq)):
            if _local(ref.tag) != "DocumentReference":
                continue
            src = ref.get("Source")
            doc = src if src.startswith("/") else os.path.dirname(seq) + "/" + src
            counts.append(sum(1 for p in ET.fromstring(read(doc)) if _local(p.tag) == "PageContent"))
        return counts


def render_pages(xps, doc=1, first=1, last=None, dpi=48, crop=None, png=False):
    """Pages first to last (default: to the document's end) as Pictures;
    crop=(x, y, width, height) in page units renders that part only; png=True
    gives each page's PNG file as bytes instead (cheaper where pages are only
    compared: xpstopng writes the same file for the same pixels)."""
    if last is None:
        last = page_counts(xps)[doc - 1]
    tmp = tempfile.mkdtemp(prefix="xps_render_")
    try:
        prefix = os.path.join(tmp, "p")
        command = ["xpstopng", "-r", str(dpi), "-d", str(doc), "-f", str(first), "-l", str(last)]
        origin = (0, 0)
        if crop:
            k = dpi / 96.0
            pixels = [int(round(v * k)) for v in crop]
            command += ["-x", str(pixels[0]), "-y", str(pixels[1]), "-w", str(max(pixels[2], 1)),
                        "-h", str(max(pixels[3], 1))]
            origin = (pixels[0] / k, pixels[1] / k)
        run = subprocess.run(command + [xps, prefix], capture_output=True, text=True)
        errors = [line for line in (run.stdout + run.stderr).splitlines()
                  if "Error getting page" in line or "Error rendering page" in line]
        files = {}
        for f in os.listdir(tmp):
            files[int(f.rsplit("-", 1)[1].split(".")[0])] = os.path.join(tmp, f)
        missing = [n for n in range(first, last + 1) if n not in files]
        if run.returncode != 0 or errors or missing:
            raise RenderError("%s document %d pages %d-%d do not render: exit %d, %s, no picture of %r" %
                              (xps, doc, first, last, run.returncode, errors or run.stderr.strip(), missing))
        if png:
            return [open(files[n], "rb").read() for n in range(first, last + 1)]
        return [Picture(files[n], dpi, origin) for n in range(first, last + 1)]
    finally:
        for f in os.listdir(tmp):
            os.remove(os.path.join(tmp, f))
        os.rmdir(tmp)


def render(xps, page, doc=1, dpi=48, crop=None):
    return render_pages(xps, doc, page, page, dpi, crop)[0]


def render_all(xps, dpi=48):
    return [render_pages(xps, doc, 1, count, dpi) for doc, count in enumerate(page_counts(xps), start=1)]


def same_colour(a, b, tolerance=40):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def compare(src, out, pages, same_bytes=False):
    """OUT renders like SRC page for page, and every page shows text."""
    check_parts(out)
    for name, xps in (("input", src), ("output", out)):
        if page_counts(xps) != list(pages):
            raise RenderError("%s %s has pages %r, expected %r" % (name, xps, page_counts(xps), list(pages)))
    for doc, count in enumerate(pages, start=1):
        for page, (a, b) in enumerate(zip(render_pages(src, doc, 1, count), render_pages(out, doc, 1, count)), 1):
            if (a.width, a.height, a.rows) != (b.width, b.height, b.rows):
                raise RenderError("%s document %d page %d renders differently" % (out, doc, page))
            band = b.rows[int(b.height * 0.10):int(b.height * 0.16)]
            if min(min(row[i] for i in range(0, len(row), b.bpp)) for row in band) >= 64:
                raise RenderError("no text rendered on %s document %d page %d" % (out, doc, page))
    if same_bytes:
        zin, zout = zipfile.ZipFile(src), zipfile.ZipFile(out)
        font = [n for n in zin.namelist() if n.endswith(".odttf")][0]
        if zin.read(font) != zout.read(font):
            raise RenderError("obfuscated font changed")
        for n in zin.namelist():
            if n.endswith(".fpage") and zin.read(n) != zout.read(n):
                raise RenderError("page %s changed" % n)


def _option(args, name, default):
    if name in args:
        i = args.index(name)
        value = args[i + 1]
        del args[i:i + 2]
        return int(value)
    return default


def main(argv):
    if not argv:
        sys.exit(__doc__)
    command, args = argv[0], argv[1:]
    if command == "compare":
        same = "--same-bytes" in args
        args = [a for a in args if a != "--same-bytes"]
        if len(args) < 3:
            sys.exit(__doc__)
        compare(args[0], args[1], [int(n) for n in args[2:]], same)
        print("%s renders like %s" % (args[1], args[0]))
    elif command == "parts" and len(args) == 1:
        print("%d parts parse" % len(check_parts(args[0])))
    elif command in ("probe", "ink"):
        doc, dpi = _option(args, "--doc", 1), _option(args, "--dpi", 48)
        picture = render(args[0], int(args[1]), doc, dpi)
        numbers = [float(v) for v in args[2:]]
        if command == "probe" and len(numbers) == 2:
            print("#%02x%02x%02x" % picture.colour_at(*numbers))
        elif command == "ink" and len(numbers) == 4:
            box = picture.ink_box(*numbers)
            print("none" if box is None else " ".join("%.1f" % v for v in box))
        else:
            sys.exit(__doc__)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    try:
        main(sys.argv[1:])
    except RenderError as e:
        sys.exit("xps_render: %s" % e)

#!/usr/bin/env bash
# The watermark dialog's preview against the printed page. For each row of a
# table of watermarks (angles 0, 45, -45, 180; positions 0/0, 50/-50,
# -100/100; no frame, ellipse, box; once and tiled) the watermark goes into
# the user's settings with printhost settings import, printhost ticket gives
# the ticket, and printhost print puts page 1 of good/eight.xps through the
# driver's pipeline (watermarkfilter.so), rendered with xpstopng. The
# preview is drawn from the record printhost settings show gives back, by
# uiproc's own code for control 1693 of the dialog. Both pictures are
# measured as fractions of the paper: the ink's centre agrees within the
# distance between the two sides' origins (the filter counts from the
# printable area, the preview from the paper) plus 2 percent, its principal
# axis within 3 degrees, its length along that axis within 15 percent (and
# half a preview pixel per character, the preview's glyphs being set on
# whole pixels), a frame is on both or neither; tiled, the pitches along both paper axes
# agree within 20 percent and each side has a tile where its own origin
# says (a tile on the centre row at Y = 0). The printer's capabilities admit
# the dialog's angles.
set -euo pipefail
printhost=$1
support=$2
preview=$3
dialogres=$4
source "$(dirname "$0")/../xps/print_root.sh"
setup_print_root
export PRINTHOST_ROOT="$root"

"$printhost" --root "$root" settings export "tarvin 6275" "$tmp/base.txt"

PRINTHOST="$printhost" PREVIEW="$preview" DIALOGRES="$dialogres" DIR="$tmp" ROOT="$root" \
  IN="$tmp/fx/good/eight.xps" "$PRINTHOST_PYTHON" - "$support" <<'PY'
import math, os, re, subprocess, sys, zipfile
sys.path.insert(0, sys.argv[1])
import xps_render as xr

env = os.environ
tmp, root, printer = env["DIR"], env["ROOT"], "tarvin 6275"
DPI = 48

# name, text, size, angle, x, y, frame (1 none, 2 ellipse, 3 box), repeat.
# Tiled, a position of 50 or 100 percent moves the pattern by half or a
# whole pitch, which a wrong sign cannot show: the tiled box is at 25/-25.
ROWS = [
    ("level", "CONFIDENTIAL", 72, 0, 0, 0, 1, 0),
    ("ring", "CONFIDENTIAL", 30, 45, 50, -50, 2, 0),
    ("upside", "CONFIDENTIAL", 48, 180, 0, 0, 3, 0),
    ("corner", "CONFIDENTIAL", 72, -45, -100, 100, 1, 0),
    ("tiled", "COPY", 20, 45, 0, 0, 1, 1),
    ("tiledbox", "COPY", 30, -45, 25, -25, 3, 1),
]
BLUE = 0xFF0000  # 0x00BBGGRR: away from the page's black number and red block


def run(*args):
    done = subprocess.run([env["PRINTHOST"], "--root", root] + list(args), capture_output=True, text=True)
    if done.returncode != 0:
        raise AssertionError("printhost %s: %s" % (" ".join(args), done.stderr))
    return done.stdout


def one_page(src, dst):
    """good/eight.xps cut to its first page."""
    with zipfile.ZipFile(src) as a, zipfile.ZipFile(dst, "w", zipfile.ZIP_DEFLATED) as b:
        for n in a.namelist():
            if re.match(r"Documents/1/Pages/(_rels/)?[2-8]\.fpage", n):
                continue
            data = a.read(n)
            if n.endswith(".fdoc"):
                data = re.sub(rb'<PageContent Source="Pages/[2-8]\.fpage"[^>]*/>', b"", data)
            b.writestr(n, data)


def arc_points(x0, y0, x1, y1, rx, ry, large, sweep, steps=90):
    """An axis-aligned elliptical arc as points (xpstopng draws no ArcSegment)."""
    mx, my = (x0 - x1) / 2, (y0 - y1) / 2
    scale = (mx / rx) ** 2 + (my / ry) ** 2
    if scale > 1:
        rx, ry = rx * math.sqrt(scale), ry * math.sqrt(scale)
    num = rx * rx * ry * ry - rx * rx * my * my - ry * ry * mx * mx
    den = rx * rx * my * my + ry * ry * mx * mx
    k = math.sqrt(max(num, 0) / den) * (-1 if large == sweep else 1)
    cx_, cy_ = k * rx * my / ry, -k * ry * mx / rx
    cx, cy = cx_ + (x0 + x1) / 2, cy_ + (y0 + y1) / 2
    a0 = math.atan2((my - cy_) / ry, (mx - cx_) / rx)
    a1 = math.atan2((-my - cy_) / ry, (-mx - cx_) / rx)
    d = a1 - a0
    if sweep and d < 0:
        d += 2 * math.pi
    if not sweep and d > 0:
        d -= 2 * math.pi
    return [(cx + rx * math.cos(a0 + d * i / steps), cy + ry * math.sin(a0 + d * i / steps))
            for i in range(1, steps + 1)]


def renderable(path, unclipped):
    """The package as xpstopng can show it: every ArcSegment of the
    watermark's parts as a polyline (it draws no arcs) and, with unclipped,
    page 1 without the printable area's clip (inside a clipped canvas it
    tiles a brush short of its viewport by about the clip's offset)."""
    num = r"(-?[\d.]+)"
    seg = re.compile(r'<ArcSegment Point="%s,%s" Size="%s,%s" RotationAngle="0" IsLargeArc="(\w+)" '
                     r'SweepDirection="(\w+)"/>' % (num, num, num, num))
    with zipfile.ZipFile(path) as z:
        parts = {n: z.read(n) for n in z.namelist()}
    for n, data in parts.items():
        if "ZQWatermark" not in n:
            continue
        text = data.decode()
        for fig in re.findall(r'<PathFigure StartPoint="[^"]*"[^>]*>.*?</PathFigure>', text):
            start = re.match(r'<PathFigure StartPoint="%s,%s"' % (num, num), fig)
            x, y = float(start.group(1)), float(start.group(2))
            out = fig
            for m in seg.finditer(fig):
                x1, y1, rx, ry = (float(v) for v in m.group(1, 2, 3, 4))
                pts = arc_points(x, y, x1, y1, rx, ry, m.group(5) == "true", m.group(6) == "Clockwise")
                out = out.replace(m.group(0), '<PolyLineSegment Points="%s"/>' %
                                  " ".join("%.3f,%.3f" % p for p in pts), 1)
                x, y = x1, y1
            text = text.replace(fig, out)
        parts[n] = text.encode()
    if unclipped:
        page = "Documents/1/Pages/1.fpage"
        parts[page], n = re.subn(rb'(<FixedPage[^>]*>\s*<Canvas) Clip="[^"]*"', rb"\1", parts[page])
        assert n == 1, "page 1 has no clipped canvas"
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for n, data in parts.items():
            z.writestr(n, data)


def ink_points(pic, box, paper):
    """The watermark's pixels as points on the paper (x right, y down)."""
    l, t, r, b = box
    sx, sy = paper[0] / (r - l), paper[1] / (b - t)
    pts = []
    for py in range(max(t, 0), min(b, pic.height)):
        row = pic.rows[py]
        for px in range(max(l, 0), min(r, pic.width)):
            p = row[px * pic.bpp:px * pic.bpp + 3]
            if p[2] > 140 and p[2] - max(p[0], p[1]) > 80:
                pts.append(((px + 0.5 - l) * sx, (py + 0.5 - t) * sy))
    return pts, (sx, sy)


def shape(pts):
    """Box centre, principal axis (degrees, counter-clockwise, 0..180), the
    extents along and across it."""
    n = len(pts)
    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
    mx, my = sum(xs) / n, sum(ys) / n
    sxx = sum((x - mx) ** 2 for x in xs) / n
    syy = sum((y - my) ** 2 for y in ys) / n
    sxy = sum((x - mx) * (my - y) for x, y in pts) / n
    axis = math.degrees(0.5 * math.atan2(2 * sxy, sxx - syy)) % 180
    ux, uy = math.cos(math.radians(axis)), -math.sin(math.radians(axis))
    along = [x * ux + y * uy for x, y in pts]
    across = [-x * uy + y * ux for x, y in pts]
    return {"centre": ((min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2), "axis": axis,
            "length": max(along) - min(along), "width": max(across) - min(across)}


def period(profile, step):
    """The pattern's pitch along one axis (points) from the profile of ink
    counts per pixel, by its autocorrelation's highest peak once it has
    gone negative (half a pitch on)."""
    n = len(profile)
    mean = sum(profile) / n
    p = [v - mean for v in profile]
    corr = [sum(p[i] * p[i + s] for i in range(n - s)) for s in range(n * 3 // 4)]
    s = next((i for i, c in enumerate(corr) if c < 0), len(corr) - 1)
    best = max(range(s, len(corr)), key=lambda i: corr[i])
    return best * step


def phase(profile, step, pitch, expected):
    """Where a tile's centre lies along one axis, nearest to expected
    (points): the middle of the densest pitch-half window, as an offset from
    expected in fractions of the pitch (-0.5 .. 0.5)."""
    w = max(1, int(pitch / step / 4))
    c0 = int(expected / step)
    span = int(pitch / step / 2) + 1
    best = max(range(c0 - span, c0 + span + 1),
               key=lambda c: sum(profile[i] for i in range(max(c - w, 0), min(c + w + 1, len(profile)))))
    off = ((best + 0.5) * step - expected) / pitch
    return (off + 0.5) % 1 - 0.5


def tiles(pts, paper, scale, origin):
    cols = [0] * int(paper[0] / scale[0] + 1)
    rows = [0] * int(paper[1] / scale[1] + 1)
    for x, y in pts:
        cols[int(x / scale[0])] += 1
        rows[int(y / scale[1])] += 1
    k, e = period(cols, scale[0]), period(rows, scale[1])
    return {"pitch": (k, e), "phase": (phase(cols, scale[0], k, origin[0]), phase(rows, scale[1], e, origin[1]))}


# The printer's capabilities admit every angle the dialog and its record
# take (-180 to 180): a ticket of the user's own watermark stays valid.
caps = run("capabilities", printer)
angle_def = re.search(r'ParameterDef name="\w+:PageZQdmWatermarkAngleRef">(.*?)</psf:ParameterDef>', caps, re.S)
assert angle_def, "no angle parameter in the capabilities"
limits = {k: int(v) for k, v in re.findall(r'name="psf:(MinValue|MaxValue)"><psf:Value xsi:type="xsd:integer">'
                                            r'(-?\d+)<', angle_def.group(1))}
assert limits == {"MinValue": -180, "MaxValue": 180}, limits

base = open(os.path.join(tmp, "base.txt"), newline="").read()
single = os.path.join(tmp, "page1.xps")
one_page(env["IN"], single)
failures = []
# WATERMARK_ROWS=name,name runs those rows only.
chosen = [r for r in ROWS if r[0] in env.get("WATERMARK_ROWS", r[0]).split(",")]
assert chosen, "no such row"
for name, text, size, angle, x, y, frame, repeat in chosen:
    # The user's settings: the watermark on, in colour, opaque.
    edits = {"bWmk": 1, "nColorMode": 0, "WmkInfo.szWmkStr": '"%s"' % text, "WmkInfo.wSize": size,
             "WmkInfo.crColor": BLUE, "WmkInfo.nAngle": angle, "WmkInfo.ptWmkPos.x": x,
             "WmkInfo.ptWmkPos.y": y, "WmkInfo.wFrame": frame, "WmkInfo.bBkGrnd": 0,
             "WmkInfo.bMultiStamp": repeat}
    settings = base
    for key, value in edits.items():
        settings, n = re.subn(r"(?m)^%s=.*\r$" % re.escape(key), "%s=%s\r" % (key, value), settings)
        assert n == 1, key
    path = os.path.join(tmp, name + ".txt")
    open(path, "w", newline="").write(settings)
    run("settings", "import", printer, path)
    shown = dict(re.findall(r"(?m)^([\w.]+) = (.*)$", run("settings", "show", printer)))
    record = {k: shown["WmkInfo." + k] for k in ("szWmkStr", "szFontName", "nStyle", "wSize", "crColor", "nAngle",
                                                 "ptWmkPos.x", "ptWmkPos.y", "wFrame", "bBkGrnd", "bMultiStamp")}
    assert record["nAngle"] == str(angle) and record["wFrame"] == str(frame), (name, record)
    paper_mm = (int(shown["sizPaper.cx"]), int(shown["sizPaper.cy"]))
    if shown["nOrientation"] != "1":
        paper_mm = paper_mm[::-1]
    # The preview of that record, drawn while the page prints.
    png = os.path.join(tmp, name + "-preview.png")
    drawing = subprocess.Popen(
        [env["PREVIEW"], env["DIALOGRES"], png, str(paper_mm[0]), str(paper_mm[1]),
         "text=" + record["szWmkStr"].strip('"'), "font=" + record["szFontName"].strip('"'),
         "style=" + record["nStyle"], "size=" + record["wSize"], "color=" + record["crColor"],
         "angle=" + record["nAngle"], "x=" + record["ptWmkPos.x"], "y=" + record["ptWmkPos.y"],
         "frame=" + record["wFrame"], "repeat=" + record["bMultiStamp"], "transparent=" + record["bBkGrnd"],
         "mono=" + shown["nColorMode"]], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    ticket = os.path.join(tmp, name + ".xml")
    open(ticket, "w").write(run("ticket", printer))
    out = os.path.join(tmp, name + ".xps")
    run("print", printer, single, "-o", out, "--ticket", ticket)
    drawn, errors = drawing.communicate()
    assert drawing.returncode == 0, errors
    box = [int(v) for v in re.search(r"paper (-?\d+) (-?\d+) (-?\d+) (-?\d+)", drawn).groups()]
    preview = xr.Picture(png, 96)

    renderable(out, unclipped=repeat == 1)
    printed = os.path.join(tmp, name + "-printed.png")
    open(printed, "wb").write(xr.render_pages(out, 1, 1, 1, dpi=DPI, png=True)[0])
    page = xr.Picture(printed, DPI)
    with zipfile.ZipFile(out) as z:
        fpage = z.read("Documents/1/Pages/1.fpage").decode()
    cb = [float(v) for v in re.search(r'ContentBox="([^"]+)"', fpage).group(1).split(",")]
    margin = (cb[0] * 0.75, cb[1] * 0.75)  # points
    if env.get("WATERMARK_PICTURES"):
        # Where a developer wants to look at both pictures.
        import shutil
        for picture in (png, printed):
            shutil.copy(picture, env["WATERMARK_PICTURES"])

    # The paper in points (1/72 inch), as both sides place it.
    pw, ph = page.width * 72.0 / DPI, page.height * 72.0 / DPI
    paper = (pw, ph)
    fp, fscale = ink_points(page, (0, 0, page.width, page.height), paper)
    pp, pscale = ink_points(preview, box, paper)
    assert len(fp) > 50 and len(pp) > 20, (name, len(fp), len(pp))
    if repeat:
        # A tile's centre: the printable (or paper) centre moved by the
        # position's percent of a pitch.
        f0 = tiles(fp, paper, fscale, (pw / 2, ph / 2))
        p0 = tiles(pp, paper, pscale, (pw / 2, ph / 2))
        fo, po = (margin[0] + (pw - 2 * margin[0]) / 2, margin[1] + (ph - 2 * margin[1]) / 2), (pw / 2, ph / 2)
        f = tiles(fp, paper, fscale, (fo[0] + x / 100 * f0["pitch"][0], fo[1] - y / 100 * f0["pitch"][1]))
        p = tiles(pp, paper, pscale, (po[0] + x / 100 * p0["pitch"][0], po[1] - y / 100 * p0["pitch"][1]))
        print("%-9s filter pitch %6.1f %6.1f phase %+.2f %+.2f | preview pitch %6.1f %6.1f phase %+.2f %+.2f" %
              ((name,) + f["pitch"] + f["phase"] + p["pitch"] + p["phase"]))
        for axis in (0, 1):
            a, b = f["pitch"][axis], p["pitch"][axis]
            if abs(a - b) > 0.2 * max(a, b):
                failures.append("%s: pitch along %s %.1f (filter) against %.1f (preview)" % (name, "xy"[axis], a, b))
            for side, v in (("filter", f), ("preview", p)):
                if abs(v["phase"][axis]) > 0.15:
                    failures.append("%s: the %s has no tile %s (off by %.2f of a pitch)" %
                                    (name, side, ("on its column", "on its centre row")[axis], v["phase"][axis]))
        continue
    f, p = shape(fp), shape(pp)
    print("%-9s filter centre %5.1f %5.1f axis %5.1f length %5.1f width %5.1f | "
          "preview centre %5.1f %5.1f axis %5.1f length %5.1f width %5.1f" %
          ((name,) + f["centre"] + (f["axis"], f["length"], f["width"]) + p["centre"] +
           (p["axis"], p["length"], p["width"])))
    # Where each side puts the centre: the printable area's or the paper's
    # centre moved by the position's percent of half its width and height.
    want_f = (margin[0] + (1 + x / 100) * (pw - 2 * margin[0]) / 2, margin[1] + (1 - y / 100) * (ph - 2 * margin[1]) / 2)
    want_p = ((1 + x / 100) * pw / 2, (1 - y / 100) * ph / 2)
    for axis, extent in ((0, pw), (1, ph)):
        limit = abs(want_f[axis] - want_p[axis]) / extent + 0.02
        if abs(f["centre"][axis] - p["centre"][axis]) / extent > limit:
            failures.append("%s: ink centre %s %.1f (filter) against %.1f (preview)" %
                            (name, "xy"[axis], f["centre"][axis], p["centre"][axis]))
    def apart(a, b):
        turn = abs(a - b) % 180
        return min(turn, 180 - turn)
    if apart(f["axis"], p["axis"]) > 3:
        failures.append("%s: principal axis %.1f (filter) against %.1f (preview)" % (name, f["axis"], p["axis"]))
    if apart(f["axis"], angle) > 3:
        failures.append("%s: the text runs at %.1f degrees, not %d" % (name, f["axis"], angle))
    # The preview sets each glyph on whole pixels of a small control (a 30
    # point text is 6 pixels high there): half a pixel per character comes
    # on top of the 15 percent.
    snap = 0.5 * len(text) * pscale[0]
    if abs(f["length"] - p["length"]) > 0.15 * max(f["length"], p["length"]) + snap:
        failures.append("%s: length %.1f (filter) against %.1f (preview)" % (name, f["length"], p["length"]))
    # A frame makes the ink well over a text line high across the axis.
    framed = [v["width"] > 1.25 * size for v in (f, p)]
    if framed != [frame != 1] * 2:
        failures.append("%s: frame %s (filter) and %s (preview), expected %s" %
                        (name, framed[0], framed[1], frame != 1))
if failures:
    raise AssertionError("\n".join(failures))
PY
echo "watermark agreement test passed"

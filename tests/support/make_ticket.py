#!/usr/bin/env python3
"""Writes PrintTickets with the driver's private features for the filter tests.

make_ticket.py [-o OUT] SETTING...
make_ticket.py --table TABLE OUTDIR

The ticket is what the ticket provider would hand a filter: the paper the
page was laid out on, the output paper, the orientation and the resolution
(A4, portrait, 600 dpi unless a setting says otherwise), then every setting in
the order given. Without -o it goes to standard output. With --table, each
line of TABLE is "NAME SETTING..." (blank lines and # comments skipped) and
the ticket of each line is written to OUTDIR/NAME.xml.

SETTING is one of
  paper=P            logical paper PageZQdmPaperSize (P from PAPERS below)
  output=P           output paper PageZQdmOutputPaperSize; "UsePaperSize" copies
                     the logical paper's sizes under that option name
  half=P             PageZQdmOutputHalfPaperSize
  orientation=O      Portrait or Landscape (PageZQdmPaperOrientation)
  resolution=R       600dpi or 1200dpi (JobZQdmPrintQualityResolutionForFilter,
                     also the dot sizes of the papers)
  no-paper / no-output / no-orientation
                     leave that feature out
  F=O                Devmode Feature zqdm:F selecting zqdm:O
  F=O@T              the same with a ZQDevicePrintTicketName of T (e.g. zq:Tray2)
  P/F=O              Feature F nested in the Option of the Feature P given
                     before (at any depth: P may itself be nested); O@T as above
  F.Ref=N[@O]        a parameter Feature: an Option (unnamed, or zqdm:O) whose
                     Ref is the ParameterRef FRef, with the ParameterInit
                     FRef = N (an integer when N is a whole number, else a
                     string, such as a file name)
  $NAME=V            Devmode Property zqdm:NAME with the string value V
  size:NAME=N        the paper size ScoredProperty zqdm:NAME (e.g.
                     PageZQdmOutputPaperSizeWidthDot) holds N instead
  psk:F=O            keywords Feature psk:F selecting psk:O

Shortcuts (SHORTCUTS below) expand into several settings, e.g.
  nup=4in1[:ORDER[:Frame|Line]]   N-up on with type, order and border
  cover=front|back:MODE:TRAY      a job cover, on, with its mode and tray
  duplex=TYPE[:BINDING]           PageZQdmDuplexType with its booklet binding
  scaling=N                       PageZQdmScaling "Manual" with N percent
  separator=TYPE[:TRAY]           JobZQdmSeparatePage "ON" of TYPE (JobHeader,
                                  CopyHeader, CopyTrailer) in DejaVu Sans, title
                                  "Separator test", user line "User", for A4
  watermark=TEXT[,KEY=V...]       PageZQdmWatermark "ON" with the text TEXT
                                  ("~" for a blank; "OFF" alone turns it off)
                                  and its settings: size=POINTS (72),
                                  font=NAME ("DejaVu~Sans"), style=Regular|Bold|
                                  Italic|BoldItalic, x=, y= (percent, 0),
                                  angle=DEGREES (0), color=RRGGBB or R.G.B
                                  (Custom, FF0000) or density=PERCENT (no colour Feature,
                                  a grey), transparent=PERCENT (off),
                                  frame=Circle|Square (off), first=ON|OFF,
                                  repeat=ON|OFF (OFF)
"""
import sys
from xml.sax.saxutils import escape, quoteattr

PSF = "http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework"
PSK = "http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords"
XSI = "http://www.w3.org/2001/XMLSchema-instance"
XSD = "http://www.w3.org/2001/XMLSchema"
ZQDM = "http://schemas.arvelon.com/windows/printing/printschema/Devmode"
ZQ = "http://schemas.arvelon.com/windows/printing/printschema/Corvid"

# name: (width, height in 0.01 mm, width, height in dots at 600 dpi, device keyword)
PAPERS = {
    "A3": (29700, 42000, 7015, 9921, "psk:ISOA3"),
    "A4": (21000, 29700, 4960, 7015, "psk:ISOA4"),
    "A5": (14800, 21000, 3496, 4960, "psk:ISOA5"),
    "Letter": (21590, 27940, 5100, 6600, "psk:NorthAmericaLetter"),
    # A user paper whose printable area is 700 x 1000 page units at 600 dpi.
    "UserPaper700": (19368, 27305, 4575, 6450, "psk:CustomMediaSize"),
}
MARGIN_DOTS = 100  # at 600 dpi, on every edge


def shortcut_nup(value):
    parts = value.split(":")
    out = ["PageZQdmNin1=ON", "PageZQdmNin1/PageZQdmNin1Type=" + parts[0]]
    if len(parts) > 1 and parts[1]:
        out.append("PageZQdmNin1/PageZQdmNin1OrderType=" + parts[1])
    if len(parts) > 2:
        out += ["PageZQdmNin1/PageZQdmNin1Border=ON", "PageZQdmNin1Border/PageZQdmNin1BorderType=" + parts[2]]
    return out


def shortcut_cover(value):
    side, mode, tray = value.split(":", 2)
    feature = {"front": "JobZQdmFrontCover", "back": "JobZQdmBackCover"}[side]
    return [feature + "=ON", "%s/%sMode=%s" % (feature, feature, mode), "%s/%sTray=%s" % (feature, feature, tray)]


def shortcut_duplex(value):
    parts = value.split(":")
    out = ["PageZQdmDuplexType=" + parts[0]]
    if len(parts) > 1:
        out.append("PageZQdmDuplexType/PageZQdmBookletBindingType=" + parts[1])
    return out


def shortcut_bind_shift(value):
    """bindshift=MODE:FRONT[:BACK] (no BACK: the same length both sides)."""
    parts = value.split(":")
    out = ["PageZQdmBindShift=ON", "PageZQdmBindShift/PageZQdmBindShiftMode=" + parts[0],
           "PageZQdmBindShiftLengthFront.Ref=" + parts[1]]
    if len(parts) > 2:
        out += ["PageZQdmBindShift/PageZQdmBindShiftLengthSame=OFF", "PageZQdmBindShiftLengthBack.Ref=" + parts[2]]
    else:
        out.append("PageZQdmBindShift/PageZQdmBindShiftLengthSame=ON")
    return out


def shortcut_scaling(value):
    return ["PageZQdmScaling.Ref=%s@Manual" % value]


SHORTCUTS = {
    "scaling": shortcut_scaling,
    "nup": shortcut_nup,
    "cover": shortcut_cover,
    "duplex": shortcut_duplex,
    "bindshift": shortcut_bind_shift,
}


class Element:
    def __init__(self, tag, attrs=None, text=None):
        self.tag, self.attrs, self.text, self.children = tag, attrs or {}, text, []

    def add(self, child):
        self.children.append(child)
        return child

    def xml(self):
        attrs = "".join(" %s=%s" % (k, quoteattr(v)) for k, v in self.attrs.items())
        if self.text is not None:
            return "<%s%s>%s</%s>" % (self.tag, attrs, escape(self.text), self.tag)
        inner = "".join(c.xml() for c in self.children)
        return "<%s%s>%s</%s>" % (self.tag, attrs, inner, self.tag) if inner else "<%s%s/>" % (self.tag, attrs)


def value(type_name, text):
    return Element("psf:Value", {"xsi:type": "xsd:" + type_name}, str(text))


def scored(name, type_name, text):
    sp = Element("psf:ScoredProperty", {"name": "zqdm:" + name})
    sp.add(value(type_name, text))
    return sp


class Ticket:
    def feature(self, parent, name, option, device=None):
        holder = self.root if parent is None else self.options[parent]
        feature = holder.add(Element("psf:Feature", {"name": name}))
        opt = feature.add(Element("psf:Option", {"name": option} if option else {}))
        if device:
            opt.add(scored("ZQDevicePrintTicketName", "QName", device))
        self.options[name.split(":", 1)[1]] = opt
        return opt

    def __init__(self):
        self.root = Element("psf:PrintTicket", {
            "xmlns:psf": PSF, "xmlns:psk": PSK, "xmlns:xsi": XSI, "xmlns:xsd": XSD,
            "xmlns:zqdm": ZQDM, "xmlns:zq": ZQ, "version": "1"})
        self.options = {}  # feature name -> its Option element, for nesting
        self.inits = []
        self.sizes = {}  # size ScoredProperty name -> value given by a size: setting

    def paper(self, feature, paper, dpi, option_name=None):
        if paper not in PAPERS:
            sys.exit("make_ticket: unknown paper %r (known: %s)" % (paper, ", ".join(PAPERS)))
        w, h, wd, hd, device = PAPERS[paper]
        k = dpi // 600
        margin = MARGIN_DOTS * k
        opt = self.feature(None, "zqdm:" + feature, "zqdm:" + (option_name or paper))
        for suffix, v in (("Width", w), ("Height", h), ("WidthDot", wd * k), ("HeightDot", hd * k),
                          ("PrintableWidthDot", wd * k - 2 * margin), ("PrintableHeightDot", hd * k - 2 * margin),
                          ("MarginDot", margin)):
            opt.add(scored(feature + suffix, "integer", self.sizes.get(feature + suffix, v)))
        opt.add(scored("ZQDevicePrintTicketName", "QName", device))

    def parameter(self, name, number, option=None):
        opt = self.feature(None, "zqdm:" + name, "zqdm:" + option if option else None)
        sp = opt.add(Element("psf:ScoredProperty", {"name": "zqdm:Ref"}))
        sp.add(Element("psf:ParameterRef", {"name": "zqdm:%sRef" % name}))
        init = Element("psf:ParameterInit", {"name": "zqdm:%sRef" % name})
        whole = number.lstrip("-").isdigit()
        init.add(value("integer" if whole else "string", number))
        self.inits.append(init)

    def separator(self, kind, tray="TRAY1"):
        opt = self.feature(None, "zqdm:JobZQdmSeparatePage", "zqdm:ON")
        for line in ("Title", "User", "CopyCount", "Model"):
            opt.add(scored("JobZQdmSeparatePage%sFontName" % line, "string", "DejaVu Sans"))
        opt.add(scored("JobZQdmSeparatePageTitleText", "string", "Separator test"))
        opt.add(scored("JobZQdmSeparatePageUserSubjectText", "string", "User"))
        opt.add(scored("JobZQdmSeparatePageTitleFontSizePoint", "integer", 36))
        self.feature("JobZQdmSeparatePage", "zqdm:JobZQdmSeparatePageType", "zqdm:" + kind)
        self.feature("JobZQdmSeparatePage", "zqdm:JobZQdmSeparatePageTray", "zqdm:" + tray)
        applied = self.feature(None, "zqdm:JobZQdmSeparatePageAppliedPaperSize", None)
        for suffix, v in (("Width", 21000), ("Height", 29700), ("WidthDot", 4960), ("HeightDot", 7015),
                          ("MarginDot", 100), ("PrintableWidthDot", 4760), ("PrintableHeightDot", 6815)):
            applied.add(scored("JobZQdmSeparatePageAppliedPaperSize" + suffix, "integer", v))

    def watermark(self, spec):
        text, *pairs = spec.split(",")
        if text == "OFF" and not pairs:
            self.feature(None, "zqdm:PageZQdmWatermark", "zqdm:OFF")
            return
        o = {"size": "72", "font": "DejaVu~Sans", "style": "Regular", "x": "0", "y": "0", "angle": "0",
             "color": "FF0000", "first": "OFF", "repeat": "OFF"}
        for pair in pairs:
            key, _, v = pair.partition("=")
            if key not in o and key not in ("density", "transparent", "frame"):
                sys.exit("make_ticket: unknown watermark setting %r" % key)
            o[key] = v
        top = "PageZQdmWatermark"
        self.feature(None, "zqdm:" + top, "zqdm:ON")

        def ref(name, v):
            opt = self.feature(top, "zqdm:" + name, None)
            sp = opt.add(Element("psf:ScoredProperty", {"name": "zqdm:Ref"}))
            sp.add(Element("psf:ParameterRef", {"name": "zqdm:%sRef" % name}))
            init = Element("psf:ParameterInit", {"name": "zqdm:%sRef" % name})
            init.add(value("integer" if v.lstrip("-").isdigit() else "string", v))
            self.inits.append(init)

        ref("PageZQdmWatermarkText", text.replace("~", " "))
        ref("PageZQdmWatermarkTextFontSizePoint", o["size"])
        ref("PageZQdmWatermarkAngle", o["angle"])
        ref("PageZQdmWatermarkPositionX", o["x"])
        ref("PageZQdmWatermarkPositionY", o["y"])
        font = self.feature(top, "zqdm:PageZQdmWatermarkTextFontName", None)
        font.add(scored("PageZQdmWatermarkTextFontNameText", "string", o["font"].replace("~", " ")))
        self.feature(top, "zqdm:PageZQdmWatermarkTextFontStyle", "zqdm:" + o["style"])
        if "density" in o:
            d = self.feature(top, "zqdm:PageZQdmWatermarkTextFontDensity", "zqdm:Custom")
            d.add(scored("PageZQdmWatermarkTextFontDensityPercentCustom", "integer", o["density"]))
        else:
            c = self.feature(top, "zqdm:PageZQdmWatermarkTextFontColor", "zqdm:Custom")
            if "." in o["color"]:
                rgb = o["color"].split(".")
            else:
                rgb = [int(o["color"][2 * i:2 * i + 2], 16) for i in range(3)]
            for part, v in zip("RGB", rgb):
                c.add(scored("PageZQdmWatermarkTextFontColor%sCustom" % part, "integer", v))
        if "frame" in o:
            self.feature(top, "zqdm:PageZQdmWatermarkTextFontBox", "zqdm:ON")
            self.feature("PageZQdmWatermarkTextFontBox", "zqdm:PageZQdmWatermarkTextFontBoxType", "zqdm:" + o["frame"])
        else:
            self.feature(top, "zqdm:PageZQdmWatermarkTextFontBox", "zqdm:OFF")
        if "transparent" in o:
            self.feature(top, "zqdm:PageZQdmWatermarkTransparent", "zqdm:ON")
            top, saved = "PageZQdmWatermarkTransparent", top
            ref("PageZQdmWatermarkTransparentPercent", o["transparent"])
            top = saved
        else:
            self.feature(top, "zqdm:PageZQdmWatermarkTransparent", "zqdm:OFF")
        self.feature(top, "zqdm:PageZQdmWatermarkFirstPageOnly", "zqdm:" + o["first"])
        self.feature(top, "zqdm:PageZQdmWatermarkRepeat", "zqdm:" + o["repeat"])

    def prop(self, name, text):
        p = self.root.add(Element("psf:Property", {"name": "zqdm:" + name}))
        p.add(value("string", text))

    def xml(self):
        for init in self.inits:
            self.root.add(init)
        self.inits = []
        return '<?xml version="1.0" encoding="utf-8"?>' + self.root.xml() + "\n"


def expand(settings):
    out = []
    for s in settings:
        key, _, val = s.partition("=")
        out += SHORTCUTS[key](val) if key in SHORTCUTS else [s]
    return out


def build(settings):
    settings = expand(settings)
    base = {"paper": "A4", "output": "A4", "orientation": "Portrait", "resolution": "600dpi"}
    rest = []
    for s in settings:
        key, eq, val = s.partition("=")
        if key in base and eq:
            base[key] = val
        elif key.startswith("no-") and key[3:] in base and not eq:
            base[key[3:]] = None
        else:
            rest.append(s)
    dpi = {"600dpi": 600, "1200dpi": 1200}.get(base["resolution"], 600)
    t = Ticket()
    for s in list(rest):
        key, _, val = s.partition("=")
        if key.startswith("size:"):
            t.sizes[key[5:]] = val
            rest.remove(s)
    if base["resolution"]:
        t.feature(None, "zqdm:JobZQdmPrintQualityResolutionForFilter", "zqdm:" + base["resolution"])
    if base["paper"]:
        t.paper("PageZQdmPaperSize", base["paper"], dpi)
    if base["output"]:
        if base["output"] == "UsePaperSize":
            t.paper("PageZQdmOutputPaperSize", base["paper"] or "A4", dpi, "UsePaperSize")
        else:
            t.paper("PageZQdmOutputPaperSize", base["output"], dpi)
    if base["orientation"]:
        t.feature(None, "zqdm:PageZQdmPaperOrientation", "zqdm:" + base["orientation"])
    for s in rest:
        key, eq, val = s.partition("=")
        if not eq:
            sys.exit("make_ticket: a setting needs a value: %r" % s)
        if key == "separator":
            t.separator(*val.split(":"))
        elif key == "watermark":
            t.watermark(val)
        elif key == "half":
            t.paper("PageZQdmOutputHalfPaperSize", val, dpi)
        elif key.startswith("$"):
            t.prop(key[1:], val)
        elif key.startswith("psk:"):
            t.feature(None, key, "psk:" + val)
        elif key.endswith(".Ref"):
            number, _, option = val.partition("@")
            t.parameter(key[:-4], number, option or None)
        else:
            parent, _, name = key.rpartition("/")
            option, _, device = val.partition("@")
            if parent and parent not in t.options:
                sys.exit("make_ticket: %r comes before its parent feature %r" % (s, parent))
            t.feature(parent or None, "zqdm:" + name, "zqdm:" + option, device or None)
    return t.xml()


def main(argv):
    if argv[:1] in (["--help"], ["-h"]):
        sys.stdout.write(__doc__)
        return
    if argv[:1] == ["--table"]:
        if len(argv) != 3:
            sys.exit(__doc__)
        import os
        os.makedirs(argv[2], exist_ok=True)
        for line in open(argv[1], encoding="utf-8"):
            words = line.split("#", 1)[0].split()
            if words:
                with open(os.path.join(argv[2], words[0] + ".xml"), "w", encoding="utf-8") as f:
                    f.write(build(words[1:]))
        return
    out = None
    if argv[:1] == ["-o"]:
        if len(argv) < 2:
            sys.exit(__doc__)
        out, argv = argv[1], argv[2:]
    text = build(argv)
    if out:
        with open(out, "w", encoding="utf-8") as f:
            f.write(text)
    else:
        sys.stdout.write(text)


if __name__ == "__main__":
    main(sys.argv[1:])

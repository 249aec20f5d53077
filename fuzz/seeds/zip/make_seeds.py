#!/usr/bin/env python3
"""Writes the seed archives of zip_archive_fuzz into this folder: small
archives of the kinds the package reader meets (stored and deflated items, a
folder, an interleaved part in pieces, zip64 records, markup in UTF-8 with
and without byte-order mark and in UTF-16 of either order)."""
import os
import zipfile


def make(path, items, zip64=False):
    with zipfile.ZipFile(path, "w") as z:
        for name, data, method in items:
            info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = method
            if zip64:
                with z.open(info, "w", force_zip64=True) as f:
                    f.write(data)
            else:
                z.writestr(info, data)


def markup(text, form):
    """text (with an XML declaration naming utf-8) stored in form."""
    if form == "utf8":
        return text.encode()
    if form == "utf8bom":
        return b"\xef\xbb\xbf" + text.encode()
    text = text.replace('encoding="utf-8"', 'encoding="utf-16"')
    if form == "utf16le":
        return b"\xff\xfe" + text.encode("utf-16-le")
    return b"\xfe\xff" + text.encode("utf-16-be")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    stored, deflated = zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED
    make(os.path.join(here, "parts.zip"), [
        ("[Content_Types].xml", b'<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>',
         deflated),
        ("folder/", b"", stored),
        ("a/page.fpage", b"<FixedPage/>" * 20, deflated),
        ("a/image.png", bytes(range(256)), stored),
        ("b/big.bin/[0].piece", b"first piece " * 10, deflated),
        ("b/big.bin/[1].last.piece", b"last piece", stored),
    ])
    decl = '<?xml version="1.0" encoding="utf-8"?>'
    xps = "http://schemas.microsoft.com/xps/2005/06"
    make(os.path.join(here, "encodings.zip"), [
        ("[Content_Types].xml", markup(
            decl + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="fpage" ContentType="application/vnd.ms-package.xps-fixedpage+xml"/>'
            '<Override PartName="/p/caf\u00e9.fpage" ContentType="application/vnd.ms-package.xps-fixedpage+xml"/>'
            '</Types>', "utf16le"), deflated),
        ("_rels/.rels", markup(
            decl + '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="R1" Type="%s/fixedrepresentation" Target="/s.fdseq"/></Relationships>' % xps,
            "utf8bom"), stored),
        ("p/1.fpage", markup(
            decl + '<FixedPage xmlns="%s" Width="10" Height="10"><Glyphs FontUri="/f/\u4e2d.odttf" '
            'UnicodeString="\U0001d11e"/><Path Fill="{StaticResource B}"/></FixedPage>' % xps, "utf16be"), deflated),
        ("p/2.fpage", markup(
            decl + '<FixedPage xmlns="%s" Width="10" Height="10"><ImageBrush '
            'ImageSource="{ColorConvertedBitmap /i.png /c.icc}"/></FixedPage>' % xps, "utf16le"), stored),
        ("r/b.dict", markup(
            decl + '<ResourceDictionary xmlns="%s"><SolidColorBrush Color="ContextColor /c.icc 1,0,0,0"/>'
            '</ResourceDictionary>' % xps, "utf8"), deflated),
    ])
    make(os.path.join(here, "zip64.zip"), [("x.txt", b"zip64 sizes " * 8, deflated), ("y.txt", b"y", stored)],
         zip64=True)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the seed archives of zip_archive_fuzz into this folder: small
archives of the kinds the package reader meets (stored and deflated items, a
folder, an interleaved part in pieces, zip64 records)."""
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
    make(os.path.join(here, "zip64.zip"), [("x.txt", b"zip64 sizes " * 8, deflated), ("y.txt", b"y", stored)],
         zip64=True)


if __name__ == "__main__":
    main()

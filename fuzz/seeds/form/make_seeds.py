#!/usr/bin/env python3
"""Writes the seed of form_archive_fuzz into this folder: a small overlay form
file as the form-create filter writes one (the 224-byte header, then the
archive with a part, "form.xml" and "parts.txt")."""
import io
import os
import struct
import zipfile


def header():
    name = b"Seed form"
    fields = b"VFO3" + struct.pack("<HH", 2, 224) + bytes(8)
    fields += name.ljust(64, b"\0")
    fields += struct.pack("<iiHH", 2100, 2970, 2, 1) + bytes(4)
    return fields.ljust(224, b"\0")


def main():
    archive = io.BytesIO()
    with zipfile.ZipFile(archive, "w") as z:
        for name, data in [
            ("img/a.png", bytes(range(64))),
            ("brushes.dict", b'<ResourceDictionary xmlns="http://schemas.microsoft.com/xps/2005/06"/>'),
            ("form.xml", b'<ResourceDictionary xmlns="http://schemas.microsoft.com/xps/2005/06"/>'),
            ("parts.txt", b"COUNT=2\r\n1=img/a.png,0,image/png\r\n"
                          b"2=brushes.dict,3,application/vnd.ms-package.xps-resourcedictionary+xml\r\n"),
        ]:
            info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data)
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "form.vfo"), "wb") as f:
        f.write(header() + archive.getvalue())


if __name__ == "__main__":
    main()

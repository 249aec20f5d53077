#!/usr/bin/env python3
"""Writes the seeds of favourite_fuzz into a folder (the first argument): the
favourites of the damaged-store table of the favourite tests, each once as a
favourite file (first byte 0, then the file's UTF-8) and once as a stored
stream (first byte 1, then headers and UTF-16 bodies back to back, as the
printer data and the user's key hold them). The [OEMDEV] section is the
default record's as the settings text writes it (the second argument)."""
import os
import re
import struct
import sys


def body(oemdev, name, changes=(), tail=""):
    """A favourite's settings text with the key=value lines of changes
    replaced (a value of None drops the line)."""
    lines = oemdev
    for key, value in changes:
        lines = re.sub(r"(?m)^" + re.escape(key) + r"=[^\r\n]*\r\n",
                       "" if value is None else key + "=" + value + "\r\n", lines, count=1)
    return ('[DriverInfo]\r\nmodel="ARVELON tarvin 6275 PS"\r\nversion="1.2.6"\r\nversionnum=1\r\n'
            'system="Windows NT x64"\r\nlanguage="EN-US"\r\n\r\n[EasySetName]\r\nname="' + name +
            '"\r\ncomment=""\r\n\r\n[OEMDEV]\r\n' + lines + tail)


def header(name, size, magic=b"ZQES", version=1):
    def wide(text, chars):
        return text.encode("utf-16-le").ljust(chars * 2, b"\0")[:chars * 2]
    h = magic + struct.pack("<i", version) + wide(name, 32) + wide("", 256) + wide("ARVELON tarvin 6275 PS", 32)
    h += wide("1.2.6", 16) + wide("Windows NT x64", 32) + wide("EN-US", 8)
    h += bytes([1, 1, 1, 1, 1, 1, 0, 0]) + struct.pack("<HHHHI", 0, 0, 0, 0, size)
    assert len(h) == 780
    return h


def stream(favourites):
    out = b""
    for name, text, magic in favourites:
        b = text.encode("utf-16-le")
        out += header(name, len(b), magic) + b
    return out


def main():
    folder, oemdev_file = sys.argv[1], sys.argv[2]
    oemdev = open(oemdev_file, "rb").read().decode("utf-8-sig").replace("\r\n", "\n").replace("\n", "\r\n")
    if not oemdev.endswith("\r\n"):
        oemdev += "\r\n"
    if oemdev.startswith("[OEMDEV]\r\n"):
        oemdev = oemdev[len("[OEMDEV]\r\n"):]
    watermark = '[Watermark_Private]\r\nWMInfoCnt=1\r\nWMInfo1.szKey="K"\r\nWMInfo1.szWmkStr="x\x02"\r\n'
    rows = {
        "sound": [],
        "value_out_of_range": [("bJobOffset", "300")],
        "no_horizontal_resolution": [("nResoH", None)],
        "horizontal_resolution_0": [("nResoH", "0")],
        "negative_vertical_resolution": [("nResoV", "-600")],
        "control_in_watermark": [("bWmk", "1"), ("WmkInfo.szWmkStr", '"Bad\x01Text"')],
        "control_in_profile": [("CharDestSc.szDownloadName", '"a\x1fb"')],
        "uffff_in_chapter_pages": [("szChapterPage", '"1\uffff"')],
        "paper_model_lacks": [("nPaperSize", "9999")],
    }
    os.makedirs(folder, exist_ok=True)
    for name, changes in rows.items():
        text = body(oemdev, name, changes)
        with open(os.path.join(folder, "file_" + name), "wb") as f:
            f.write(b"\0\xef\xbb\xbf" + text.encode("utf-8"))
        with open(os.path.join(folder, "stream_" + name), "wb") as f:
            f.write(b"\1" + stream([(name, text, b"ZQES")]))
    sound = body(oemdev, "sound")
    with open(os.path.join(folder, "stream_watermark_list"), "wb") as f:
        f.write(b"\1" + stream([("lists", body(oemdev, "lists", tail=watermark), b"ZQES")]))
    # A damaged header in the middle ends the walk; the favourite before it stays.
    with open(os.path.join(folder, "stream_damaged_header"), "wb") as f:
        f.write(b"\1" + stream([("first", sound, b"ZQES"), ("bad", "[OEMDEV]\r\n", b"ZQEX"),
                                  ("after", "[OEMDEV]\r\n", b"ZQES")]))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Generates the layout test of the private settings record from its field table.

usage: gen_oemdev_layout_test.py oemdev_layout.tsv out.cpp

The table is checked on its own first (every byte exactly once, sizes that
match the types, font check numbers that match the names), then turned into
compile-time offset and size checks, the expected built-in image byte for byte,
and the expected list of named fields.
"""

import re
import struct
import sys

RECORD_SIZE = 7288
CHECKSUM_OFFSET = 7284
FONT_ROWS = 27
FONT_NAME_BYTES = 32
TRAYS = 10
PTINFO_SIZE = 43

SCALAR_SIZES = {"BYTE": 1, "CHAR": 1, "SHORT": 2, "WORD": 2, "DWORD": 4, "handle": 8}
SCALAR_KINDS = {"BYTE": "Byte", "CHAR": "Char", "SHORT": "Short", "WORD": "Word", "DWORD": "Dword",
                "handle": "Handle"}


class TableError(Exception):
    pass


def parse_table(path):
    fields, overlays, ptinfo, fonts = [], [], None, {}
    with open(path, encoding="utf-8") as f:
        for lineno, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cols = line.split("\t")
            where = f"{path}:{lineno}"
            if cols[0] == "overlay":
                overlays.append((int(cols[1]), int(cols[2]), cols[3], cols[4]))
            elif cols[0] == "ptinfo":
                if len(cols) != 7:
                    raise TableError(f"{where}: ptinfo needs 6 values")
                ptinfo = (unquote(cols[1], where), *map(int, cols[2:]))
            elif cols[0] == "font":
                if len(cols) != 6:
                    raise TableError(f"{where}: font needs 5 values")
                row = int(cols[1])
                fonts[row] = (cols[2], cols[3], int(cols[4]), int(cols[5]))
            else:
                if len(cols) != 5:
                    raise TableError(f"{where}: a field needs 5 columns")
                fields.append((int(cols[0]), int(cols[1]), cols[2], cols[3], cols[4], where))
    if ptinfo is None:
        raise TableError(f"{path}: no ptinfo line")
    return fields, overlays, ptinfo, fonts


def unquote(text, where):
    if len(text) < 2 or text[0] != '"' or text[-1] != '"':
        raise TableError(f"{where}: expected a quoted text, got {text}")
    return text[1:-1]


def type_size(typ):
    if typ in SCALAR_SIZES:
        return SCALAR_SIZES[typ]
    m = re.fullmatch(r"(char|BYTE)\[(\d+)\]", typ)
    if m:
        return int(m[2])
    m = re.fullmatch(r"wchar\[(\d+)\]", typ)
    if m:
        return 2 * int(m[1])
    if typ == "PTInfo[10]":
        return TRAYS * PTINFO_SIZE
    if typ == "char[32]x27":
        return FONT_ROWS * FONT_NAME_BYTES
    if typ == "DWORD[27]":
        return 4 * FONT_ROWS
    if typ == "BYTE[27]":
        return FONT_ROWS
    return None


def kind_of(typ):
    if typ in SCALAR_KINDS:
        return SCALAR_KINDS[typ]
    if typ.startswith("char["):
        return "Ansi"
    if typ.startswith("wchar["):
        return "Wide"
    if typ.startswith("BYTE["):
        return "Bytes"
    raise TableError(f"no field kind for {typ}")


def int_bytes(value, size, where):
    lo, hi = -(1 << (8 * size - 1)), (1 << (8 * size)) - 1
    if not lo <= value <= hi:
        raise TableError(f"{where}: {value} does not fit {size} bytes")
    return (value & ((1 << (8 * size)) - 1)).to_bytes(size, "little")


def text_bytes(typ, text, size, where):
    if typ.startswith("wchar["):
        data = text.encode("utf-16-le")
    else:
        data = text.encode("ascii")
    if len(data) + (2 if typ.startswith("wchar[") else 1) > size and typ not in SCALAR_SIZES:
        raise TableError(f"{where}: text {text!r} leaves no room for its end")
    if typ in SCALAR_SIZES and len(data) != size:
        raise TableError(f"{where}: text {text!r} must fill the {size}-byte field")
    return data + bytes(size - len(data))


def build_image(fields, ptinfo, fonts):
    image = bytearray(RECORD_SIZE)
    covered = 0
    checksum_at = None
    for offset, size, typ, name, value, where in fields:
        if offset != covered:
            raise TableError(f"{where}: {name} at {offset}, but the previous field ends at {covered}")
        covered = offset + size
        expected = 1 if typ == "reserved" else type_size(typ)
        if typ != "reserved" and expected != size:
            raise TableError(f"{where}: {name} is {size} bytes but {typ} takes {expected}")
        if value == "computed":
            checksum_at = (offset, size)
            continue
        if value == "rows":
            image[offset:offset + size] = rows_bytes(name, size, ptinfo, fonts, where)
        elif value == "zero":
            pass
        elif value.startswith('"'):
            image[offset:offset + size] = text_bytes(typ, unquote(value, where), size, where)
        else:
            image[offset:offset + size] = int_bytes(int(value, 0), size, where)
    if covered != RECORD_SIZE:
        raise TableError(f"the fields end at {covered}, not {RECORD_SIZE}")
    if checksum_at != (CHECKSUM_OFFSET, 4):
        raise TableError("the checksum must be the last 4 bytes")
    words = struct.unpack(f"<{CHECKSUM_OFFSET // 4}I", bytes(image[:CHECKSUM_OFFSET]))
    image[CHECKSUM_OFFSET:] = (sum(words) & 0xFFFFFFFF).to_bytes(4, "little")
    return bytes(image)


def font_name_field(text):
    data = text.encode("cp932")
    if len(data) >= FONT_NAME_BYTES:
        raise TableError(f"font name {text!r} is too long")
    return data + bytes(FONT_NAME_BYTES - len(data))


def rows_bytes(name, size, ptinfo, fonts, where):
    if name == "PTInfoEach":
        key, value, media, weight, colour, punched = ptinfo
        entry = (text_bytes("char[32]", key, 32, where) + int_bytes(value, 4, where) + int_bytes(media, 2, where) +
                 int_bytes(weight, 2, where) + int_bytes(colour, 2, where) + int_bytes(punched, 1, where))
        return entry * TRAYS
    out = bytearray(size)
    for row, (tt_name, printer_name, index, byte_sum) in fonts.items():
        tt_field = font_name_field(tt_name)
        if sum(tt_field) != byte_sum:
            raise TableError(f"font row {row}: {tt_name!r} sums to {sum(tt_field)}, the table says {byte_sum}")
        if name == "SubTTFontName":
            out[row * FONT_NAME_BYTES:(row + 1) * FONT_NAME_BYTES] = tt_field
        elif name == "SubPrnFontName":
            out[row * FONT_NAME_BYTES:(row + 1) * FONT_NAME_BYTES] = font_name_field(printer_name)
        elif name == "bySubPrnFontIndex":
            out[row] = index
        elif name == "SubTTFontNameNumber":
            out[row * 4:row * 4 + 4] = int_bytes(byte_sum, 4, where)
        else:
            raise TableError(f"{where}: no rows for {name}")
    return bytes(out)


def named_fields(fields):
    """The named fields as the record's field list gives them: arrays element by element."""
    out = []
    for offset, size, typ, name, _, _ in fields:
        if typ == "reserved":
            continue
        if name == "PTInfoEach":
            members = [("szKey", 0, 32, "Ansi"), ("nValue", 32, 4, "Dword"), ("nPaperType2", 36, 2, "Short"),
                       ("nPaperWeight", 38, 2, "Short"), ("nPaperColor", 40, 2, "Short"),
                       ("nPaperPrePunched", 42, 1, "Byte")]
            for i in range(TRAYS):
                for member, moff, msize, kind in members:
                    out.append((f"PTInfoEach[{i}].{member}", offset + i * PTINFO_SIZE + moff, msize, kind))
        elif typ in ("char[32]x27", "DWORD[27]", "BYTE[27]"):
            esize = size // FONT_ROWS
            kind = {"char[32]x27": "Ansi", "DWORD[27]": "Dword", "BYTE[27]": "Byte"}[typ]
            for i in range(FONT_ROWS):
                out.append((f"{name}[{i}]", offset + i * esize, esize, kind))
        else:
            out.append((name, offset, size, kind_of(typ)))
    return out


def emit(fields, overlays, image, out):
    w = out.write
    w("// Generated by gen_oemdev_layout_test.py from oemdev_layout.tsv: do not edit.\n")
    w("#include <common/rules/oemdev_fields.h>\n#include <common/records/oemdev_record.h>\n\n")
    w("#include <gtest/gtest.h>\n\n#include <cstddef>\n#include <cstring>\n#include <utility>\n\n")
    w("namespace {\n\n")
    w("// Every named field of the table at its offset with its size.\n")
    w(f"static_assert(sizeof(OEMDEV) == {RECORD_SIZE});\n")
    for offset, size, typ, name, _, _ in fields:
        if typ == "reserved":
            continue
        w(f"static_assert(offsetof(OEMDEV, {name}) == {offset} && "
          f"sizeof(std::declval<OEMDEV&>().{name}) == {size}, \"{name}\");\n")
    for offset, size, typ, name in overlays:
        if name != "dwImportPending" or typ != "DWORD" or size != 4:
            raise TableError(f"no accessor for the overlay {name}")
        w(f"static_assert(kImportPendingOffset == {offset});\n")
    w("\nstruct TableField {\n  const char* name;\n  size_t offset;\n  size_t size;\n};\n\n")
    w("// All fields, reserved ones as \"-\", in offset order.\nconstexpr TableField kTableFields[] = {\n")
    for offset, size, typ, name, _, _ in fields:
        w(f"    {{\"{name}\", {offset}, {size}}},\n")
    w("};\n\n")
    w(f"constexpr unsigned char kExpectedImage[{RECORD_SIZE}] = {{\n")
    for i in range(0, RECORD_SIZE, 24):
        w("    " + ", ".join(f"0x{b:02X}" for b in image[i:i + 24]) + ",\n")
    w("};\n\n")
    w("struct NamedField {\n  const char* name;\n  size_t offset;\n  size_t size;\n  OemFieldType type;\n};\n\n")
    w("constexpr NamedField kNamedFields[] = {\n")
    for name, offset, size, kind in named_fields(fields):
        w(f"    {{\"{name}\", {offset}, {size}, OemFieldType::{kind}}},\n")
    w("};\n\n}  // namespace\n\n")
    w('''TEST(OemDevLayout, BuiltInImageMatchesTheTableByteForByte) {
  const auto* actual = reinterpret_cast<const unsigned char*>(&builtin_oemdev());
  for (const auto& f : kTableFields) {
    EXPECT_EQ(0, std::memcmp(actual + f.offset, kExpectedImage + f.offset, f.size))
        << f.name << " at offset " << f.offset << " differs from the table";
  }
  EXPECT_EQ(0, std::memcmp(actual, kExpectedImage, sizeof kExpectedImage));
}

TEST(OemDevLayout, ImportPendingOverlaysTheEndOfThePdlField) {
  OEMDEV dev = builtin_oemdev();
  set_import_pending(dev, 0x01020304);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&dev);
  const unsigned char want[] = {0x04, 0x03, 0x02, 0x01};
  EXPECT_EQ(0, std::memcmp(bytes + kImportPendingOffset, want, 4));
  EXPECT_EQ(get_import_pending(dev), 0x01020304u);
  EXPECT_EQ(0, std::memcmp(bytes, &builtin_oemdev(), kImportPendingOffset));
  EXPECT_EQ(0, std::memcmp(bytes + kImportPendingOffset + 4, reinterpret_cast<const unsigned char*>(&builtin_oemdev()) +
                                                                  kImportPendingOffset + 4,
                           sizeof dev - kImportPendingOffset - 4));
}

TEST(OemDevLayout, FieldListMatchesTheTable) {
  const auto& list = oemdev_fields();
  ASSERT_EQ(list.size(), std::size(kNamedFields));
  for (size_t i = 0; i < list.size(); ++i) {
    const auto& want = kNamedFields[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(list[i].name, want.name);
    EXPECT_EQ(list[i].offset, want.offset);
    EXPECT_EQ(list[i].size, want.size);
    EXPECT_EQ(list[i].type, want.type);
  }
}
''')


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    try:
        fields, overlays, ptinfo, fonts = parse_table(sys.argv[1])
        image = build_image(fields, ptinfo, fonts)
    except (TableError, ValueError, UnicodeError) as e:
        sys.exit(f"gen_oemdev_layout_test: {e}")
    with open(sys.argv[2], "w", encoding="utf-8") as out:
        emit(fields, overlays, image, out)


if __name__ == "__main__":
    main()

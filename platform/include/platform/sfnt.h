// The directories at the head of a TrueType/OpenType font file and of a
// collection of such fonts, as they lie in the file (big-endian).
//
// A lone font starts with its offset table, followed by one record per
// table. A collection starts with its header and one offset per face; each
// face's offset table lies at its offset, and the table offsets in every
// face's directory count from the start of the collection file.
#pragma once

#include <platform/le.h>
#include <platform/types.h>

#include <cstddef>

struct SfntOffsetTable {
  Be<uint32_t> sfntVersion;
  Be<uint16_t> numTables;
  Be<uint16_t> searchRange;
  Be<uint16_t> entrySelector;
  Be<uint16_t> rangeShift;
};
static_assert(sizeof(SfntOffsetTable) == 12);
static_assert(offsetof(SfntOffsetTable, numTables) == 4);
static_assert(offsetof(SfntOffsetTable, rangeShift) == 10);

struct SfntTableRecord {
  unsigned char tag[4];  // in file order
  Be<uint32_t> checkSum;
  Be<uint32_t> offset;
  Be<uint32_t> length;
};
static_assert(sizeof(SfntTableRecord) == 16);
static_assert(offsetof(SfntTableRecord, checkSum) == 4);
static_assert(offsetof(SfntTableRecord, offset) == 8);
static_assert(offsetof(SfntTableRecord, length) == 12);

// Followed by numFonts Be<uint32_t> offsets of the faces' offset tables.
struct TtcHeader {
  unsigned char tag[4];  // "ttcf"
  Be<uint16_t> majorVersion;
  Be<uint16_t> minorVersion;
  Be<uint32_t> numFonts;
};
static_assert(sizeof(TtcHeader) == 12);
static_assert(offsetof(TtcHeader, majorVersion) == 4);
static_assert(offsetof(TtcHeader, numFonts) == 8);

// A table tag as GetFontData takes it: the four bytes in file order read as
// a little-endian number ("head" is 0x64616568).
constexpr DWORD font_table_tag(const unsigned char (&tag)[4]) {
  return DWORD(tag[0]) | DWORD(tag[1]) << 8 | DWORD(tag[2]) << 16 | DWORD(tag[3]) << 24;
}
constexpr DWORD font_table_tag(const char (&tag)[5]) {
  return DWORD(static_cast<unsigned char>(tag[0])) | DWORD(static_cast<unsigned char>(tag[1])) << 8 |
         DWORD(static_cast<unsigned char>(tag[2])) << 16 | DWORD(static_cast<unsigned char>(tag[3])) << 24;
}
inline constexpr DWORD kCollectionTag = font_table_tag("ttcf");

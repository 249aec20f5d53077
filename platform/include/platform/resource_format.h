// The resource section of a library, as tools/rescomp writes it and the
// platform's resource functions read it, and the binary resources inside it
// that no other header declares: dialog templates are dialog.h's, and bitmaps
// are DIBs of gdi.h's BITMAPINFOHEADER.
//
// The section is the OS's resource directory tree (type, then name, then
// language, then a data entry) with every offset counted from the start of the
// section. It travels in an ELF note of the library (name kNoteName, type
// kNoteType), so the loader finds it from the image's own headers and the
// library exports nothing for it.
#pragma once

#include <platform/le.h>
#include <platform/types.h>

#include <cstddef>

namespace platform::res {

inline constexpr char kNoteName[] = "PrintHost";
inline constexpr uint32_t kNoteType = 0x43525352;  // "RSRC"
inline constexpr char kNoteSection[] = ".note.printhost.resources";

// Resource type numbers.
inline constexpr WORD kTypeCursor = 1;
inline constexpr WORD kTypeBitmap = 2;
inline constexpr WORD kTypeIcon = 3;
inline constexpr WORD kTypeDialog = 5;
inline constexpr WORD kTypeString = 6;
inline constexpr WORD kTypeGroupCursor = 12;
inline constexpr WORD kTypeGroupIcon = 14;
inline constexpr WORD kTypeVersion = 16;

// Japanese (Japan): every resource of the driver carries it.
inline constexpr WORD kLanguageJapanese = 1041;

// Strings live in blocks of 16, block n holding ids 16 (n - 1) to 16 n - 1,
// each string a 16-bit length and that many UTF-16 units (no NUL).
constexpr WORD string_block_of(UINT id) { return static_cast<WORD>((id >> 4) + 1); }
inline constexpr UINT kStringsPerBlock = 16;

struct ResourceDirectory {
  Le<uint32_t> Characteristics;
  Le<uint32_t> TimeDateStamp;
  Le<uint16_t> MajorVersion;
  Le<uint16_t> MinorVersion;
  Le<uint16_t> NumberOfNamedEntries;  // named entries come first, then ids ascending
  Le<uint16_t> NumberOfIdEntries;
};
static_assert(sizeof(ResourceDirectory) == 16);
static_assert(offsetof(ResourceDirectory, MajorVersion) == 8 && offsetof(ResourceDirectory, NumberOfNamedEntries) == 12 &&
              offsetof(ResourceDirectory, NumberOfIdEntries) == 14);

// Name: an id, or with the high bit set the offset of a counted UTF-16 name.
// OffsetToData: a data entry, or with the high bit set a subdirectory.
struct ResourceDirectoryEntry {
  Le<uint32_t> Name;
  Le<uint32_t> OffsetToData;
};
static_assert(sizeof(ResourceDirectoryEntry) == 8 && offsetof(ResourceDirectoryEntry, OffsetToData) == 4);
inline constexpr uint32_t kNameIsString = 0x80000000u;
inline constexpr uint32_t kDataIsDirectory = 0x80000000u;

struct ResourceDataEntry {
  Le<uint32_t> OffsetToData;
  Le<uint32_t> Size;
  Le<uint32_t> CodePage;
  Le<uint32_t> Reserved;
};
static_assert(sizeof(ResourceDataEntry) == 16);
static_assert(offsetof(ResourceDataEntry, Size) == 4 && offsetof(ResourceDataEntry, CodePage) == 8);

// Icon and cursor groups: this header (type 1 for icons, 2 for cursors), then
// one entry per image, naming the image resource by id. An icon image is a DIB
// of twice its height (colour rows, then the 1-bit transparency mask); a
// cursor image is the same behind its 4-byte hot spot.
struct IconGroupHeader {
  Le<uint16_t> idReserved;
  Le<uint16_t> idType;
  Le<uint16_t> idCount;
};
static_assert(sizeof(IconGroupHeader) == 6 && offsetof(IconGroupHeader, idCount) == 4);
inline constexpr uint16_t kGroupTypeIcon = 1;
inline constexpr uint16_t kGroupTypeCursor = 2;

struct IconGroupEntry {
  uint8_t bWidth;  // 0 for 256
  uint8_t bHeight;
  uint8_t bColorCount;  // 0 from 8 bits up
  uint8_t bReserved;
  Le<uint16_t> wPlanes;
  Le<uint16_t> wBitCount;
  Le<uint32_t> dwBytesInRes;
  Le<uint16_t> nId;
};
static_assert(sizeof(IconGroupEntry) == 14);
static_assert(offsetof(IconGroupEntry, wPlanes) == 4 && offsetof(IconGroupEntry, dwBytesInRes) == 8 &&
              offsetof(IconGroupEntry, nId) == 12);

struct CursorGroupEntry {
  Le<uint16_t> wWidth;
  Le<uint16_t> wHeight;  // twice the picture's height, as in the image's header
  Le<uint16_t> wPlanes;
  Le<uint16_t> wBitCount;
  Le<uint32_t> dwBytesInRes;
  Le<uint16_t> nId;
};
static_assert(sizeof(CursorGroupEntry) == 14);
static_assert(offsetof(CursorGroupEntry, wPlanes) == 4 && offsetof(CursorGroupEntry, dwBytesInRes) == 8 &&
              offsetof(CursorGroupEntry, nId) == 12);

struct CursorHotspot {
  Le<uint16_t> xHotspot;
  Le<uint16_t> yHotspot;
};
static_assert(sizeof(CursorHotspot) == 4);

// The fixed part of the version resource.
struct FixedFileInfo {
  Le<uint32_t> dwSignature;
  Le<uint32_t> dwStrucVersion;
  Le<uint32_t> dwFileVersionMS;
  Le<uint32_t> dwFileVersionLS;
  Le<uint32_t> dwProductVersionMS;
  Le<uint32_t> dwProductVersionLS;
  Le<uint32_t> dwFileFlagsMask;
  Le<uint32_t> dwFileFlags;
  Le<uint32_t> dwFileOS;
  Le<uint32_t> dwFileType;
  Le<uint32_t> dwFileSubtype;
  Le<uint32_t> dwFileDateMS;
  Le<uint32_t> dwFileDateLS;
};
static_assert(sizeof(FixedFileInfo) == 52);
static_assert(offsetof(FixedFileInfo, dwFileVersionMS) == 8 && offsetof(FixedFileInfo, dwFileFlags) == 28 &&
              offsetof(FixedFileInfo, dwFileType) == 36 && offsetof(FixedFileInfo, dwFileDateLS) == 48);
inline constexpr uint32_t kFixedFileInfoSignature = 0xFEEF04BD;

}  // namespace platform::res

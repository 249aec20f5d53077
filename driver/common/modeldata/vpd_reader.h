// VpdReader: the one reader of the model data files. It holds a copy of the
// whole file (or, opened from the file, reads it on demand) and reads records,
// 32-bit words and strings at absolute offsets. It knows nothing of what a
// section means; the loaders decide which sections to read and how.
//
// Nothing here reads outside the file: every record must lie wholly inside it,
// every count and offset taken from the file is checked before use, and every
// walk along a chain ends: links may point back as well as forward, but a
// chain that loops ends with an error rather than running forever.
#pragma once

#include <common/records/vpd_records.h>

#include <platform/result.h>
#include <platform/types.h>
#include <platform/unique.h>

#include <cstddef>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class VpdReader;

// How VPD_OpenFile serves reads: from a whole-file copy taken at opening, or
// from the open file on every read.
constexpr DWORD kVpdReadFromFile = 0;
constexpr DWORD kVpdWholeFile = 1;

// Strings hold at most this many characters before their terminator.
constexpr size_t kVpdMaxString = 290;

void VPD_CloseFile(VpdReader* reader);
using UniqueVpdReader = Unique<VpdReader*, &VPD_CloseFile>;

// Opens an existing file for reading (at most 260 characters of the path are
// kept). A file that cannot be opened is an error; a whole-file copy that
// cannot be taken leaves a reader that reads from the file.
Result<UniqueVpdReader> VPD_OpenFile(std::u16string_view path, DWORD mode = kVpdWholeFile);
// A reader over bytes already in memory (tests, fuzzing, files read elsewhere).
Result<UniqueVpdReader> VPD_OpenImage(std::vector<std::byte> image, std::u16string_view path = u"");

// Copies min(count, size - offset) bytes when offset lies inside the file,
// else nothing; 0xFFFFFFFF when a read from the file fails.
DWORD VPD_ReadData(const VpdReader& reader, void* destination, DWORD count, DWORD offset);
DWORD VPD_FileSize(const VpdReader& reader);
std::u16string_view VPD_FilePath(const VpdReader& reader);

// The whole block [offset, offset + destination.size()) or an error: a block
// that runs past the end of the file is never partly copied.
Status VPD_ReadBlock(const VpdReader& reader, DWORD offset, std::span<std::byte> destination);
Result<DWORD> VPD_ReadDword(const VpdReader& reader, DWORD offset);

// Any fixed-layout record, read whole.
template <class Rec>
Result<Rec> VPD_ReadRecord(const VpdReader& reader, DWORD offset) {
  static_assert(std::is_trivially_copyable_v<Rec> && alignof(Rec) == 1);
  Rec rec;
  auto s = VPD_ReadBlock(reader, offset, std::as_writable_bytes(std::span(&rec, 1)));
  if (!s) return s.error();
  return rec;
}

// The offset of the header of the section named name (ASCII case ignored,
// whole names), or 0 when there is none. A header at or beyond the end of the
// chain does not count. A chain longer than the headers the file can hold
// loops: an error.
Result<DWORD> VPD_FindSection(const VpdReader& reader, std::string_view name);
// How many records of record_size bytes a file of file_size bytes can hold:
// the most steps a chain of such records takes before it must have looped.
constexpr DWORD vpd_max_chain_steps(DWORD file_size, size_t record_size) {
  return file_size / static_cast<DWORD>(record_size) + 1;
}
// The offsets of a chain walked to its count: a chain that reaches one item
// twice loops (an error naming what) — items are records of their own, so a
// legal chain never does, wherever its links point.
Status vpd_check_chain_offsets(std::vector<DWORD> offsets, const std::string& what);
// Offset 0 (an absent section) is an error.
Result<VpdSectionHeader> VPD_ReadSectionHeader(const VpdReader& reader, DWORD offset);
// The descriptor at section offset + 52. The item count must not be negative
// and the item index must lie inside the file.
Result<VpdSectionInfo> VPD_ReadSectionInfo(const VpdReader& reader, DWORD offset);

Result<VpdOutPaperEntry> VPD_ReadPaperSizeEntry(const VpdReader& reader, DWORD offset);  // 320 bytes
Result<VpdTrayEntry> VPD_ReadTrayEntry(const VpdReader& reader, DWORD offset);           // 156 bytes
Result<VpdOptionEntry> VPD_ReadOptionEntry(const VpdReader& reader, DWORD offset);       // 148 bytes
Result<VpdBlock36> VPD_ReadBlock36(const VpdReader& reader, DWORD offset);               // 36 bytes

// A NUL-terminated ANSI keyword of at most 290 characters (without the NUL).
// A string that runs into the end of the file ends there.
Result<std::string> VPD_ReadStringA(const VpdReader& reader, DWORD offset);
// A NUL-terminated UTF-16LE text of at most 290 units. An empty text counts as
// absent: ERROR_NOT_FOUND.
Result<std::u16string> VPD_ReadStringW(const VpdReader& reader, DWORD offset);
// The range record at offset (the caller passes section offset + 64).
Result<VpdRange> VPD_ReadRange(const VpdReader& reader, DWORD offset);
// The keyword of the section's default item, when it has fewer than size - 1
// characters (size is the caller's buffer in bytes). A missing section or
// default item is ERROR_NOT_FOUND.
Result<std::string> VPD_GetSectionString(const VpdReader& reader, std::string_view section, DWORD size);

/*
 * Serves bounds-checked reads of a model data file, from a copy in memory or from the open file,
 * and finds its sections by name. Opening fixes the file size. Record readers go through
 * VPD_ReadBlock, which turns a short read into an error, while the string readers call
 * VpdReader::read themselves because a string may end with the file. VPD_FindSection follows the
 * linked section headers; with a copy in memory it does so once and keeps the names in a map. The
 * offset it returns, 0 meaning no such section, is what the header reader takes.
 */
#include <common/modeldata/vpd_reader.h>

#include <platform/files.h>
#include <platform/handles.h>
#include <platform/text.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <optional>
#include <unordered_map>

namespace {

using UniqueFile = Unique<HANDLE, &CloseHandle>;

Error invalid(const std::string& what) {
  return Error::win32(ERROR_INVALID_DATA, "model data: " + what);
}

// Drops leading zeros but keeps those after the first other digit, so 0x00000105 prints as 0x105.
// The shift == 0 test prints the last digit in any case, which makes 0 come out as 0x0.
std::string hex(DWORD v) {
  static const char digits[] = "0123456789abcdef";
  std::string s = "0x";
  bool started = false;
  for (int shift = 28; shift >= 0; shift -= 4) {
    const unsigned d = (v >> shift) & 0xF;
    if (d || started || shift == 0) {
      s.push_back(digits[d]);
      started = true;
    }
  }
  return s;
}

}  // namespace

// The section chain as one walk along it finds it: loaders look up hundreds
// of sections in one file, and each lookup walking the chain again cost more
// than reading the sections.
struct VpdSectionChain {
  DWORD chain_end = 0;
  // ASCII-lowered name -> the first header of that name along the chain.
  std::unordered_map<std::string, DWORD> first;
  // What a name the walk did not meet gives: 0, or the loop's error.
  std::optional<Error> not_found;
};

// One opened model file. The once_flag can be neither copied nor moved, so neither can a reader:
// it is created with new and handed on through UniqueVpdReader, whose deleter is VPD_CloseFile.
class VpdReader {
 public:
  UniqueFile file;
  std::u16string path;
  std::vector<std::byte> image;
  bool has_image = false;
  // The limit for every read, taken once at opening. With a copy in memory it equals image.size(),
  // which keeps the memcpy in read inside the buffer.
  DWORD size = 0;
  // Built on the first lookup of a whole-file copy, which never changes; a
  // reader that reads from the file walks the chain on every lookup.
  mutable std::once_flag chain_once;
  // Written only inside the call_once in VPD_FindSection and unchanged after it, so lookups can
  // share it. It is mutable because they take a const reader.
  mutable VpdSectionChain chain;

  // Bytes available at offset, clipped to the file; what VPD_ReadData copies.
  DWORD read(void* dst, DWORD count, DWORD offset) const {
    if (offset >= size) return 0;
    // The subtraction cannot wrap, since offset is below size here. With size 100, offset 90 and
    // count 20, 10 bytes are served.
    const DWORD n = std::min<DWORD>(count, size - offset);
    if (n == 0) return 0;
    if (has_image) {
      std::memcpy(dst, image.data() + offset, n);
      return n;
    }
    LARGE_INTEGER pos{};
    pos.QuadPart = offset;
    if (!SetFilePointerEx(file.get(), pos, nullptr, FILE_BEGIN)) return 0;
    DWORD got = 0;
    // ReadFile may deliver fewer bytes than asked for, so the loop runs until n bytes are in or
    // the file ends. A failure returns 0xFFFFFFFF even when earlier chunks have already reached
    // dst.
    while (got < n) {
      DWORD chunk = 0;
      if (!ReadFile(file.get(), static_cast<std::byte*>(dst) + got, n - got, &chunk, nullptr)) return 0xFFFFFFFFu;
      if (chunk == 0) break;
      got += chunk;
    }
    return got;
  }
};

void VPD_CloseFile(VpdReader* reader) { delete reader; }

Result<UniqueVpdReader> VPD_OpenFile(std::u16string_view path, DWORD mode) {
  UniqueVpdReader reader(new VpdReader);
  reader.get()->path = std::u16string(path.substr(0, MAX_PATH));
  // CreateFileW needs a terminated string, which a string_view does not promise. The whole path is
  // opened even where the kept one is cut to MAX_PATH.
  const std::u16string zpath(path);
  reader.get()->file = UniqueFile(
      CreateFileW(zpath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (reader.get()->file.get() == INVALID_HANDLE_VALUE || !reader.get()->file.get()) {
    reader.get()->file.release();
    return Error::win32(GetLastError(), "model data: cannot open " + platform::to_utf8(path));
  }
  VpdReader& r = *reader.get();
  LARGE_INTEGER size{};
  // Without its size every read would find an empty file: that is no model.
  if (!GetFileSizeEx(r.file.get(), &size)) {
    const DWORD e = GetLastError();
    return Error::win32(e ? e : ERROR_READ_FAULT, "model data: cannot take the size of " + platform::to_utf8(path));
  }
  if (size.QuadPart < 0) return invalid("negative size of " + platform::to_utf8(path));
  // Offsets in these files are 32-bit: bytes past 4 GiB cannot be addressed.
  r.size = static_cast<DWORD>(std::min<LONGLONG>(size.QuadPart, 0xFFFFFFFFll));
  if (mode != kVpdWholeFile) return reader;
  try {
    r.image.assign(r.size, std::byte{0});
  } catch (const std::bad_alloc&) {
    r.image = {};
    return reader;  // serve reads from the file instead
  }
  DWORD got = 0;
  while (got < r.size) {
    DWORD chunk = 0;
    if (!ReadFile(r.file.get(), r.image.data() + got, r.size - got, &chunk, nullptr)) {
      // Dropping the partly filled buffer leaves has_image false below, so reads are served from
      // the open file.
      r.image = {};
      got = 0;
      break;
    }
    if (chunk == 0) break;  // the rest of the image stays zero
    got += chunk;
  }
  r.has_image = !r.image.empty() || r.size == 0;
  LARGE_INTEGER zero{};
  SetFilePointerEx(r.file.get(), zero, nullptr, FILE_BEGIN);
  return reader;
}

Result<UniqueVpdReader> VPD_OpenImage(std::vector<std::byte> image, std::u16string_view path) {
  if (image.size() > 0xFFFFFFFFu) return invalid("file larger than 4 GiB");
  UniqueVpdReader reader(new VpdReader);
  VpdReader& r = *reader.get();
  r.path = std::u16string(path.substr(0, MAX_PATH));
  // Must come before the move on the next line, which takes the bytes out of image.
  r.size = static_cast<DWORD>(image.size());
  r.image = std::move(image);
  r.has_image = true;
  return reader;
}

DWORD VPD_ReadData(const VpdReader& reader, void* destination, DWORD count, DWORD offset) {
  return reader.read(destination, count, offset);
}

DWORD VPD_FileSize(const VpdReader& reader) { return reader.size; }
std::u16string_view VPD_FilePath(const VpdReader& reader) { return reader.path; }

Status VPD_ReadBlock(const VpdReader& reader, DWORD offset, std::span<std::byte> destination) {
  // Comparing with size - offset avoids a sum that could wrap at 32 bits, and the first test keeps
  // that difference from wrapping. An empty block at offset == size passes.
  if (offset > reader.size || destination.size() > reader.size - offset)
    return invalid(std::to_string(destination.size()) + " bytes at " + hex(offset) + " run past the end (" +
                   hex(reader.size) + ")");
  const DWORD n = static_cast<DWORD>(destination.size());
  if (n == 0) return {};
  const DWORD got = reader.read(destination.data(), n, offset);
  if (got != n) return Error::win32(ERROR_READ_FAULT, "model data: read failed at " + hex(offset));
  return {};
}

Result<DWORD> VPD_ReadDword(const VpdReader& reader, DWORD offset) {
  auto v = VPD_ReadRecord<Le<uint32_t>>(reader, offset);
  if (!v) return v.error();
  return v->get();
}

namespace {

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Walks the section headers along the chain, calling visit(name, offset) on
// each until it returns true: that header's offset when it lies before the
// chain end, else 0. A header that cannot be read or a link at or beyond the
// chain end ends the walk (0); a chain longer than the headers the file can
// hold loops (an error). chain_end receives the file's chain end.
template <class Visit>
Result<DWORD> walk_section_chain(const VpdReader& reader, DWORD& chain_end, Visit&& visit) {
  chain_end = 0;
  auto file = VPD_ReadRecord<VpdFileHeader>(reader, 0);
  if (!file) return DWORD{0};  // shorter than a file header: no sections
  chain_end = file->dwChainEnd;
  DWORD at = kVpdFirstSection;
  // One step more than the headers that fit: with 100-byte records, a 1000-byte file would allow
  // 11 steps. Separate headers can never use them all up, so running out means the chain came back
  // on itself.
  for (DWORD steps = vpd_max_chain_steps(reader.size, sizeof(VpdSectionHeader)); steps > 0; --steps) {
    auto header = VPD_ReadRecord<VpdSectionHeader>(reader, at);
    if (!header) return DWORD{0};
    // The name passed to visit is only good during the call, because header is replaced on the
    // next step; a visitor that keeps it must copy it.
    if (visit(platform::from_fixed(std::span<const char>(header->szName)), at)) return at < chain_end ? at : DWORD{0};
    const DWORD next = header->dwNext;
    // Tested before the link is followed, so only the first header can lie at or beyond the chain
    // end. A link backwards passes, which is why the step limit is needed.
    if (next >= chain_end) return DWORD{0};
    at = next;
  }
  return invalid("section chain loops (it passes " + hex(at) + " again)");
}

}  // namespace

Result<DWORD> VPD_FindSection(const VpdReader& reader, std::string_view name) {
  if (!reader.has_image) {
    DWORD chain_end = 0;
    return walk_section_chain(reader, chain_end, [&](std::string_view header_name, DWORD) {
      return platform::iequals_ascii(header_name, name);
    });
  }
  std::call_once(reader.chain_once, [&] {
    VpdSectionChain& chain = reader.chain;
    auto end = walk_section_chain(reader, chain.chain_end, [&](std::string_view header_name, DWORD at) {
      // try_emplace keeps the first header of a repeated name, matching the file walk, which stops
      // at its first hit. Returning false makes the walk go on to its end so that all reachable
      // names are collected.
      chain.first.try_emplace(ascii_lower(header_name), at);
      return false;
    });
    if (!end) chain.not_found = end.error();
  });
  const VpdSectionChain& chain = reader.chain;
  if (auto it = chain.first.find(ascii_lower(name)); it != chain.first.end())
    return it->second < chain.chain_end ? it->second : DWORD{0};
  // When the chain loops, the names met on the way are still found above and only the others
  // report the loop, just as a walk from the file would do.
  if (chain.not_found) return *chain.not_found;
  return DWORD{0};
}

// Sorting puts equal offsets side by side: 400, 100, 400 becomes 100, 400, 400, and the error
// names 0x190. The list is taken by value, so the caller's walk order is not disturbed.
Status vpd_check_chain_offsets(std::vector<DWORD> offsets, const std::string& what) {
  std::sort(offsets.begin(), offsets.end());
  const auto again = std::adjacent_find(offsets.begin(), offsets.end());
  if (again != offsets.end()) return invalid(what + ": item chain loops (it reaches " + hex(*again) + " twice)");
  return {};
}

Result<VpdSectionHeader> VPD_ReadSectionHeader(const VpdReader& reader, DWORD offset) {
  if (offset == 0) return Error::win32(ERROR_NOT_FOUND, "model data: no such section");
  return VPD_ReadRecord<VpdSectionHeader>(reader, offset);
}

Result<VpdSectionInfo> VPD_ReadSectionInfo(const VpdReader& reader, DWORD offset) {
  auto info = VPD_ReadRecord<VpdSectionInfo>(reader, offset);
  if (!info) return info.error();
  const int32_t count = info->nCount;
  if (count < 0) return invalid("negative item count at " + hex(offset));
  const DWORD index = info->dwIndex;
  // Dividing the room left avoids overflow in count * 4. With a size of 1000 and an index at 900,
  // 25 items fit and 26 are refused. An empty section may carry any index offset.
  if (count > 0 && (index > reader.size || static_cast<DWORD>(count) > (reader.size - index) / 4))
    return invalid("item index of " + std::to_string(count) + " items at " + hex(index) + " runs past the end");
  return info;
}

Result<VpdOutPaperEntry> VPD_ReadPaperSizeEntry(const VpdReader& reader, DWORD offset) {
  return VPD_ReadRecord<VpdOutPaperEntry>(reader, offset);
}
Result<VpdTrayEntry> VPD_ReadTrayEntry(const VpdReader& reader, DWORD offset) {
  return VPD_ReadRecord<VpdTrayEntry>(reader, offset);
}
Result<VpdOptionEntry> VPD_ReadOptionEntry(const VpdReader& reader, DWORD offset) {
  return VPD_ReadRecord<VpdOptionEntry>(reader, offset);
}
Result<VpdBlock36> VPD_ReadBlock36(const VpdReader& reader, DWORD offset) {
  return VPD_ReadRecord<VpdBlock36>(reader, offset);
}

Result<std::string> VPD_ReadStringA(const VpdReader& reader, DWORD offset) {
  if (offset >= reader.size) return invalid("keyword at " + hex(offset) + " lies outside the file");
  char buf[kVpdMaxString + 1];
  const DWORD got = reader.read(buf, sizeof buf, offset);
  if (got == 0xFFFFFFFFu || got == 0) return Error::win32(ERROR_READ_FAULT, "model data: read failed at " + hex(offset));
  const char* end = std::find(buf, buf + got, '\0');
  // The buffer holds 291 bytes, so filling it without a NUL means the keyword exceeds 290
  // characters. A shorter read without a NUL means the file ended, and what was read is the
  // keyword.
  if (end == buf + got && got == sizeof buf)
    return invalid("keyword at " + hex(offset) + " has no end within " + std::to_string(kVpdMaxString) + " characters");
  return std::string(static_cast<const char*>(buf), end);
}

Result<std::u16string> VPD_ReadStringW(const VpdReader& reader, DWORD offset) {
  if (offset >= reader.size) return invalid("text at " + hex(offset) + " lies outside the file");
  unsigned char buf[(kVpdMaxString + 1) * 2];
  const DWORD got = reader.read(buf, sizeof buf, offset);
  if (got == 0xFFFFFFFFu || got == 0) return Error::win32(ERROR_READ_FAULT, "model data: read failed at " + hex(offset));
  std::u16string text;
  // An odd last byte at the end of the file is dropped: 7 bytes give 3 units.
  const DWORD units = got / 2;
  bool ended = false;
  for (DWORD i = 0; i < units; ++i) {
    const char16_t c = load_le<char16_t>(buf + 2 * i);
    if (c == u'\0') {
      ended = true;
      break;
    }
    text.push_back(c);
  }
  if (!ended && units == kVpdMaxString + 1)
    return invalid("text at " + hex(offset) + " has no end within " + std::to_string(kVpdMaxString) + " characters");
  // vpd_read_text_item depends on this code to tell an empty text, which it accepts, from one that
  // cannot be read.
  if (text.empty()) return Error::win32(ERROR_NOT_FOUND, "model data: empty text at " + hex(offset));
  return text;
}

Result<VpdRange> VPD_ReadRange(const VpdReader& reader, DWORD offset) {
  auto rec = VPD_ReadRecord<VpdRangeRecord>(reader, offset);
  if (!rec) return rec.error();
  VpdRange range;
  range.nMax = rec->nMax;
  range.nMin = rec->nMin;
  range.nDefault = rec->nDefault;
  return range;
}

Result<std::string> VPD_GetSectionString(const VpdReader& reader, std::string_view section, DWORD size) {
  auto at = VPD_FindSection(reader, section);
  if (!at) return at.error();
  if (*at == 0) return Error::win32(ERROR_NOT_FOUND, "model data: no section " + std::string(section));
  auto info = VPD_ReadSectionInfo(reader, *at + kVpdSectionInfoAt);
  if (!info) return info.error();
  if (info->dwDefaultItem == 0)
    return Error::win32(ERROR_NOT_FOUND, "model data: section " + std::string(section) + " has no default");
  auto item = VPD_ReadRecord<VpdTextItem>(reader, info->dwDefaultItem);
  if (!item) return item.error();
  auto keyword = VPD_ReadStringA(reader, item->dwKeyword);
  if (!keyword) return keyword.error();
  // Testing size < 1 first keeps size - 1 from wrapping when size is 0. With size 10, a keyword of
  // 8 characters passes and one of 9 is refused.
  if (size < 1 || keyword->size() >= size - 1)
    return Error::win32(ERROR_INSUFFICIENT_BUFFER, "model data: default of " + std::string(section) + " too long");
  return keyword;
}

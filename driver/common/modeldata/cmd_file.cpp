/*
 * Follows the offsets stored in the command file and checks counts and ranges before using them.
 * cmd_find_section comes first: it locates the section through FindCmdSection and checks the count
 * and index that the other readers rely on. Template entries are reached through the index and
 * then along their item chains. A value section uses entry 0 as the head of one contiguous row
 * table, and text items hang directly on the section record. Each loop is bounded by a count or by
 * the file size, so a circular chain cannot hold it.
 */
#include <common/modeldata/cmd_file.h>

#include <platform/text.h>

namespace {

Error invalid(const std::string& what) { return Error::win32(ERROR_INVALID_DATA, "command file: " + what); }

std::string fixed(std::span<const char> field) { return std::string(platform::from_fixed(field)); }

}  // namespace

std::string CmdSection::name() const { return fixed(record.szName); }

// 0 can stand for "absent" because the file header lies at that offset. A header or section record
// that cannot be read also counts as absent, so the one error from here is a chain that uses up
// its steps, such as a record whose dwNext points to itself.
Result<DWORD> FindCmdSection(const VpdReader& reader, std::string_view name) {
  auto file = VPD_ReadRecord<VpdFileHeader>(reader, 0);
  if (!file) return DWORD{0};
  const DWORD chain_end = file->dwChainEnd;
  DWORD at = kVpdFirstSection;
  for (DWORD steps = vpd_max_chain_steps(VPD_FileSize(reader), sizeof(CmdSectionRecord)); steps > 0; --steps) {
    auto rec = VPD_ReadRecord<CmdSectionRecord>(reader, at);
    if (!rec) return DWORD{0};
    // The first record has not been compared with the chain end yet, so a match counts only when
    // it lies before that end.
    if (platform::iequals_ascii(platform::from_fixed(std::span<const char>(rec->szName)), name))
      return at < chain_end ? at : DWORD{0};
    const DWORD next = rec->dwNext;
    // A link at or past the chain end is the normal end of the list.
    if (next >= chain_end) return DWORD{0};
    at = next;
  }
  return invalid("section chain loops (it passes " + std::to_string(at) + " again)");
}

// Three outcomes: an error for a damaged section, an empty optional for an absent one, else the
// section with its checked count and index.
Result<std::optional<CmdSection>> cmd_find_section(const VpdReader& reader, std::string_view name) {
  auto at = FindCmdSection(reader, name);
  if (!at) return at.error();
  if (*at == 0) return std::optional<CmdSection>{};
  CmdSection s;
  s.offset = *at;
  auto rec = VPD_ReadRecord<CmdSectionRecord>(reader, *at);
  if (!rec) return rec.error();
  s.record = *rec;
  auto info = VPD_ReadRecord<CmdSectionInfo>(reader, *at + sizeof(CmdSectionRecord));
  if (!info) return info.error();
  s.info = *info;
  const DWORD count = s.info.dwCount;
  const DWORD index = s.info.dwIndex;
  const DWORD size = VPD_FileSize(reader);
  if (count > kCmdMaxEntries) return invalid(s.name() + " has " + std::to_string(count) + " entries (at most 512)");
  // Dividing the remaining bytes avoids an overflowing product, and testing index first keeps the
  // subtraction from wrapping. With a size of 1000 and an index at 960, 40 bytes remain: ten
  // entries pass, eleven fail.
  if (count > 0 && (index > size || count > (size - index) / 4)) return invalid(s.name() + ": index runs past the end");
  return std::optional<CmdSection>(s);
}

Result<DWORD> cmd_entry_offset(const VpdReader& reader, const CmdSection& section, uint32_t i) {
  if (i >= section.count()) return invalid(section.name() + ": no entry " + std::to_string(i));
  // The index is an array of four-byte offsets: entry 3 of an index at 200 is read at 212. The
  // offset found there is not checked here; reading the record it points to does that.
  return VPD_ReadDword(reader, section.info.dwIndex + 4 * i);
}

Result<CmdEntry> cmd_read_entry(const VpdReader& reader, DWORD offset) {
  auto rec = VPD_ReadRecord<CmdEntryRecord>(reader, offset);
  if (!rec) return rec.error();
  CmdEntry entry;
  entry.name = fixed(rec->szName);
  const DWORD count = rec->dwItems;
  const DWORD size = VPD_FileSize(reader);
  // Every item is a 44-byte record of its own: more items than that cannot be.
  if (count > size / sizeof(CmdItemRecord)) return invalid("entry " + entry.name + ": item count beyond the file");
  DWORD at = rec->dwFirstItem;
  std::vector<DWORD> visited;
  for (DWORD i = 0; i < count; ++i) {
    // Offsets are only collected here and are checked together after the loop. Until then the item
    // count, already limited by the file size, ends the walk.
    visited.push_back(at);
    auto item = VPD_ReadRecord<CmdItemRecord>(reader, at);
    if (!item) return invalid("entry " + entry.name + ", item " + std::to_string(i) + ": " + item.error().message);
    CmdItem out;
    out.name = fixed(item->szName);
    const DWORD length = item->dwLength;
    const DWORD text = item->dwText;
    if (length > 0) {
      // text is compared first so that size - text cannot wrap. In a file of 1000 bytes, a text at
      // 990 may have 10 bytes but not 11.
      if (text > size || length > size - text) return invalid("item " + out.name + ": text runs past the end");
      std::string bytes(length, '\0');
      auto s = VPD_ReadBlock(reader, text, std::as_writable_bytes(std::span(bytes.data(), bytes.size())));
      if (!s) return s.error();
      // Drops everything from the first NUL on: the four bytes "AB", NUL, "C" leave "AB".
      bytes.resize(std::strlen(bytes.c_str()));
      out.text = std::move(bytes);
    }
    entry.items.push_back(std::move(out));
    // The last item's dwNext is not followed, so its value does not matter.
    if (i + 1 == count) break;
    at = item->dwNext;
  }
  if (auto s = vpd_check_chain_offsets(std::move(visited), "command file: entry " + entry.name); !s) return s.error();
  return entry;
}

// One entry that cannot be read fails the whole call; no partial list is returned.
Result<std::vector<CmdEntry>> cmd_read_entries(const VpdReader& reader, const CmdSection& section) {
  std::vector<CmdEntry> entries;
  for (uint32_t i = 0; i < section.count(); ++i) {
    auto at = cmd_entry_offset(reader, section, i);
    if (!at) return at.error();
    auto entry = cmd_read_entry(reader, *at);
    if (!entry) return entry.error();
    entries.push_back(std::move(*entry));
  }
  return entries;
}

// Entry 0 is a CmdValueHead here, not a CmdEntryRecord, so the section must be known to be a value
// section. A section without entries is an error, raised by cmd_entry_offset.
Result<std::vector<VpdTableRow>> cmd_read_values(const VpdReader& reader, const CmdSection& section) {
  auto head_at = cmd_entry_offset(reader, section, 0);
  if (!head_at) return head_at.error();
  auto head = VPD_ReadRecord<CmdValueHead>(reader, *head_at);
  if (!head) return head.error();
  const DWORD rows = head->dwRows;
  const DWORD first = head->dwFirstRow;
  const DWORD size = VPD_FileSize(reader);
  // This also keeps the offset computed for each row below from overflowing.
  if (rows > 0 && (first > size || rows > (size - first) / sizeof(CmdValueRow)))
    return invalid(section.name() + ": rows run past the end");
  std::vector<VpdTableRow> out;
  for (DWORD i = 0; i < rows; ++i) {
    auto row = VPD_ReadRecord<CmdValueRow>(reader, first + i * DWORD{sizeof(CmdValueRow)});
    if (!row) return row.error();
    out.push_back({fixed(row->szName), fixed(row->szValue)});
  }
  return out;
}

// Takes its count from the section info but its start from the section record; the index is not
// used.
Result<std::vector<VpdText>> cmd_read_text_items(const VpdReader& reader, const CmdSection& section) {
  const DWORD count = section.count();
  std::vector<VpdText> items;
  DWORD at = section.record.dwFirstItem;
  std::vector<DWORD> visited;
  for (DWORD i = 0; i < count; ++i) {
    visited.push_back(at);
    // The record is read for its dwNext; vpd_read_text_item delivers the text itself.
    auto item = VPD_ReadRecord<VpdTextItem>(reader, at);
    if (!item) return item.error();
    auto text = vpd_read_text_item(reader, at);
    if (!text) return text.error();
    items.push_back(std::move(*text));
    if (i + 1 == count) break;
    at = item->dwNext;
  }
  if (auto s = vpd_check_chain_offsets(std::move(visited), "command file: section " + section.name()); !s)
    return s.error();
  return items;
}

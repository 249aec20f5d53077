/*
 * Turns a section name into item offsets, text items and table rows. vpd_find_section loads the
 * header and descriptor into a VpdSection, and the walks rely on the item count and index checked
 * there. vpd_read_text_items first collects the offsets along the index or the chain and only then
 * reads keywords and texts. One bad item or row fails the whole call, so callers get a complete
 * list or an error.
 */
#include <common/modeldata/vpd_section.h>

#include <platform/text.h>

namespace {

Error invalid(const std::string& section, const std::string& what) {
  return Error::win32(ERROR_INVALID_DATA, "model data: section " + section + ": " + what);
}

std::string fixed(std::span<const char> field) { return std::string(platform::from_fixed(field)); }

}  // namespace

std::string VpdSection::name() const { return fixed(header.szName); }

Result<std::optional<VpdSection>> vpd_find_section(const VpdReader& reader, std::string_view name) {
  auto at = VPD_FindSection(reader, name);
  if (!at) return at.error();
  if (*at == 0) return std::optional<VpdSection>{};
  VpdSection section;
  section.offset = *at;
  auto header = VPD_ReadSectionHeader(reader, *at);
  if (!header) return header.error();
  section.header = *header;
  // The sum below is 32-bit: with the descriptor at +52, a header at 0xFFFFFFF0 would wrap to 0x24
  // and read the wrong bytes.
  if (*at > 0xFFFFFFFFu - kVpdSectionInfoAt) return invalid(std::string(name), "descriptor beyond 4 GiB");
  auto info = VPD_ReadSectionInfo(reader, *at + kVpdSectionInfoAt);
  if (!info) return info.error();
  section.info = *info;
  return std::optional<VpdSection>(section);
}

Result<DWORD> vpd_item_offset(const VpdReader& reader, const VpdSection& section, uint32_t i) {
  if (i >= section.count()) return invalid(section.name(), "no item " + std::to_string(i));
  // The descriptor check guarantees the whole index lies inside the file.
  return VPD_ReadDword(reader, section.info.dwIndex + 4 * i);
}

Result<std::vector<DWORD>> vpd_item_offsets(const VpdReader& reader, const VpdSection& section, VpdWalk walk) {
  std::vector<DWORD> offsets;
  const uint32_t count = section.count();
  // The descriptor check limits count to a quarter of the file size, so a corrupt count cannot ask
  // for an unbounded reservation.
  offsets.reserve(count);
  if (walk == VpdWalk::Index) {
    for (uint32_t i = 0; i < count; ++i) {
      auto at = vpd_item_offset(reader, section, i);
      if (!at) return at.error();
      offsets.push_back(*at);
    }
    return offsets;
  }
  DWORD at = section.header.dwFirstItem;
  for (uint32_t i = 0; i < count; ++i) {
    auto item = VPD_ReadRecord<VpdTextItem>(reader, at);
    if (!item) return invalid(section.name(), "item " + std::to_string(i) + ": " + item.error().message);
    offsets.push_back(at);
    // The count ends the chain, not the link: the last item's dwNext is never followed and may
    // hold anything.
    if (i + 1 == count) break;
    at = item->dwNext;
  }
  // A loop cannot run on, since the walk stops at count, but it would list items twice: with a
  // count of 4, A, B, A, B is caught here.
  if (auto s = vpd_check_chain_offsets(offsets, "section " + section.name()); !s) return s.error();
  return offsets;
}

Result<VpdText> vpd_read_text_item(const VpdReader& reader, DWORD offset) {
  auto item = VPD_ReadRecord<VpdTextItem>(reader, offset);
  if (!item) return item.error();
  VpdText t;
  t.offset = offset;
  auto keyword = VPD_ReadStringA(reader, item->dwKeyword);
  if (!keyword) return keyword.error();
  t.keyword = std::move(*keyword);
  // An empty text comes back as ERROR_NOT_FOUND and leaves t.text empty; any other error fails the
  // item.
  auto text = VPD_ReadStringW(reader, item->dwText);
  if (text) {
    t.text = std::move(*text);
  } else if (text.error().code != HRESULT_FROM_WIN32(ERROR_NOT_FOUND)) {
    return text.error();
  }
  return t;
}

Result<std::vector<VpdText>> vpd_read_text_items(const VpdReader& reader, const VpdSection& section, VpdWalk walk) {
  auto offsets = vpd_item_offsets(reader, section, walk);
  if (!offsets) return offsets.error();
  std::vector<VpdText> items;
  items.reserve(offsets->size());
  for (DWORD at : *offsets) {
    auto item = vpd_read_text_item(reader, at);
    if (!item) return item.error();
    items.push_back(std::move(*item));
  }
  return items;
}

Result<std::vector<VpdTableRow>> vpd_read_table(const VpdReader& reader, const VpdSection& section, DWORD row_size) {
  if (row_size != sizeof(VpdTableRow64) && row_size != sizeof(VpdTableRow288))
    return Error::win32(ERROR_INVALID_PARAMETER, "model data: table rows are 64 or 288 bytes");
  auto head_at = vpd_item_offset(reader, section, 0);
  if (!head_at) return head_at.error();
  auto head = VPD_ReadRecord<VpdTableHead>(reader, *head_at);
  if (!head) return head.error();
  const DWORD rows = head->dwRows;
  const DWORD first = head->dwFirstRow;
  const DWORD size = VPD_FileSize(reader);
  // Also bounds the reservation and keeps first + i * row_size from wrapping below. With a size of
  // 1000, a first row at 360 and 64-byte rows, 10 rows fit and 11 are refused.
  if (rows > 0 && (first > size || rows > (size - first) / row_size))
    return invalid(section.name(), std::to_string(rows) + " rows run past the end");
  std::vector<VpdTableRow> out;
  out.reserve(rows);
  for (DWORD i = 0; i < rows; ++i) {
    const DWORD at = first + i * row_size;
    if (row_size == sizeof(VpdTableRow64)) {
      auto row = VPD_ReadRecord<VpdTableRow64>(reader, at);
      if (!row) return row.error();
      // fixed makes owned strings, because row is gone after this step.
      out.push_back({fixed(row->szKey), fixed(row->szValue)});
    } else {
      auto row = VPD_ReadRecord<VpdTableRow288>(reader, at);
      if (!row) return row.error();
      out.push_back({fixed(row->szKey), fixed(row->szValue)});
    }
  }
  return out;
}

// Builds small model data files in memory, record by record, for the cases a
// compiler would never write: chains that loop, counts beyond the file,
// strings without an end.
#pragma once

#include <common/records/vpd_records.h>

#include <cstring>
#include <string_view>
#include <vector>

namespace modeldata_test {

// Records are appended to a growing buffer, and each append returns the offset at which its record
// begins. A link to something not yet written is made by reserving zeros and overwriting them
// later with patch or put32, which do not grow the buffer: the place has to exist already.
class ImageWriter {
 public:
  std::vector<std::byte> bytes;

  uint32_t size() const { return static_cast<uint32_t>(bytes.size()); }
  uint32_t append(const void* p, size_t n) {
    const uint32_t at = size();
    bytes.resize(bytes.size() + n);
    // An empty string view may carry a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (n) std::memcpy(bytes.data() + at, p, n);
    return at;
  }
  template <class Rec>
  uint32_t append(const Rec& r) { return append(&r, sizeof r); }
  uint32_t zeros(size_t n) {
    const uint32_t at = size();
    bytes.resize(bytes.size() + n);
    return at;
  }
  uint32_t string(std::string_view s) {
    const uint32_t at = append(s.data(), s.size());
    zeros(1);
    return at;
  }
  uint32_t wstring(std::u16string_view s) {
    const uint32_t at = size();
    // Each unit goes through Le, so the file's byte order does not depend on the machine that runs
    // the test.
    for (char16_t c : s) {
      Le<char16_t> u;
      u.set(c);
      append(u);
    }
    zeros(2);
    return at;
  }
  template <class Rec>
  void patch(uint32_t at, const Rec& r) { std::memcpy(bytes.data() + at, &r, sizeof r); }
  void put32(uint32_t at, uint32_t v) { store_le<uint32_t>(bytes.data() + at, v); }
};

// A section file with one text section: each item {keyword, text}.
struct TextItemDef {
  std::string_view keyword;
  std::u16string_view text;
};
inline std::vector<std::byte> text_section_file(std::string_view name, std::initializer_list<TextItemDef> items,
                                                int default_item = -1) {
  ImageWriter w;
  // Fixed parts are laid out first, then the strings as the items are filled in: file header,
  // section, index, items, texts.
  w.zeros(sizeof(VpdFileHeader));
  const uint32_t sec = w.zeros(sizeof(VpdSectionHeader) + sizeof(VpdSectionInfo));
  const uint32_t index = w.zeros(4 * items.size());
  const uint32_t first = w.zeros(sizeof(VpdTextItem) * items.size());
  uint32_t i = 0;
  for (const auto& def : items) {
    VpdTextItem item{};
    item.dwKeyword = w.string(def.keyword);
    item.dwText = w.wstring(def.text);
    // Links are absolute offsets, and an item takes 16 bytes: with three items they are first +
    // 16, first + 32 and 0 for the end.
    item.dwNext = i + 1 < items.size() ? first + (i + 1) * 16 : 0;
    w.patch(first + i * 16, item);
    w.put32(index + 4 * i, first + i * 16);
    ++i;
  }
  VpdSectionHeader h{};
  std::memcpy(h.szName, name.data(), name.size());
  h.dwFirstItem = items.size() ? first : 0;
  // The section's link and the header's chain end are both the file size, so the chain stops after
  // this one section.
  h.dwNext = w.size();
  w.patch(sec, h);
  VpdSectionInfo info{};
  info.nCount = static_cast<int32_t>(items.size());
  info.dwDefaultItem = default_item >= 0 ? first + 16 * static_cast<uint32_t>(default_item) : 0;
  info.dwIndex = index;
  w.patch(sec + kVpdSectionInfoAt, info);
  VpdFileHeader fh{};
  fh.dwChainEnd = w.size();
  w.patch(0, fh);
  return w.bytes;
}

}  // namespace modeldata_test

// Part names kept once each, as UTF-8 in blocks of 64 KiB, and found
// ignoring ASCII case as part names compare. A package of tens of thousands
// of pages has tens of thousands of names to remember: a string object and a
// map node each would cost more than the names themselves, and one growing
// buffer would keep up to twice their size.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::xps {

class PartNameTable {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;
  // The longest name a table takes, in UTF-8 bytes (a ZIP item name's limit).
  static constexpr size_t kMaxName = 0xFFFF;

  // The index of name, a new one when *added; kNone for a name longer than
  // kMaxName or when the table cannot hold more.
  uint32_t add(std::u16string_view name, bool* added);
  // kNone when the name is not there.
  uint32_t find(std::u16string_view name) const;
  // The name as it was added.
  std::u16string name(uint32_t index) const;
  uint32_t size() const { return static_cast<uint32_t>(names_.size()); }
  // Room for count names without growing (a directory says how many come).
  void reserve(size_t count);

 private:
  static constexpr size_t kBlock = 64 * 1024;
  struct Entry {
    uint32_t at;      // block * kBlock + offset in the block
    uint16_t length;  // bytes; names never cross a block
  };

  std::string_view utf8(uint32_t index) const;
  uint32_t find_utf8(std::string_view name, uint64_t hash) const;
  void rehash(size_t slot_count);

  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t used_ = kBlock;  // of the last block
  std::vector<Entry> names_;
  std::vector<uint32_t> slots_;  // open addressing: index + 1, 0 for empty
};

}  // namespace platform::xps

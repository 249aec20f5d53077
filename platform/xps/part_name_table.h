// Part names kept once each, as UTF-8 one after the other in one buffer, and
// found ignoring ASCII case as part names compare. A package of tens of
// thousands of pages has tens of thousands of names to remember; a string
// object and a map node each would cost more than the names themselves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::xps {

class PartNameTable {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // The index of name, a new one when *added; kNone when the table cannot
  // hold more (4 GiB of names).
  uint32_t add(std::u16string_view name, bool* added);
  // kNone when the name is not there.
  uint32_t find(std::u16string_view name) const;
  // The name as it was added.
  std::u16string name(uint32_t index) const;
  uint32_t size() const { return static_cast<uint32_t>(ends_.size()); }

 private:
  std::string_view utf8(uint32_t index) const;
  uint32_t find_utf8(std::string_view name, uint64_t hash) const;
  void rehash(size_t slot_count);

  std::string text_;
  std::vector<uint32_t> ends_;   // where each name ends in text_
  std::vector<uint32_t> slots_;  // open addressing: index + 1, 0 for empty
};

}  // namespace platform::xps

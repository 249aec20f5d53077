// Checked walks over a section of the model data file: its items through the
// item index or along their chain, its text items and its table rows. Loaders
// use these instead of following offsets by hand.
#pragma once

#include <common/modeldata/vpd_reader.h>

#include <optional>
#include <string>
#include <vector>

struct VpdSection {
  DWORD offset = 0;  // of the section header
  VpdSectionHeader header{};
  VpdSectionInfo info{};  // checked: the count is not negative and the index lies in the file

  std::string name() const;
  uint32_t count() const { return static_cast<uint32_t>(info.nCount.get()); }
};

// The section, or nothing when the file has none of that name. A broken
// section chain or descriptor is an error.
Result<std::optional<VpdSection>> vpd_find_section(const VpdReader& reader, std::string_view name);

// Offset of item i (below count()) from the item index.
Result<DWORD> vpd_item_offset(const VpdReader& reader, const VpdSection& section, uint32_t i);

// How a loader visits the items: through the index, or along the chain (the
// header's first item, then each item's next field, count() items).
enum class VpdWalk { Index, Chain };

// Offsets of the section's items in walk order. The chain must move forward.
Result<std::vector<DWORD>> vpd_item_offsets(const VpdReader& reader, const VpdSection& section, VpdWalk walk);

struct VpdText {
  DWORD offset = 0;      // of the text item
  std::string keyword;
  std::u16string text;   // empty when the item's text is empty
};
// The 16-byte text item at offset with its keyword and text.
Result<VpdText> vpd_read_text_item(const VpdReader& reader, DWORD offset);
// The section's text items with their keywords and texts.
Result<std::vector<VpdText>> vpd_read_text_items(const VpdReader& reader, const VpdSection& section, VpdWalk walk);

struct VpdTableRow {
  std::string key;
  std::string value;
};
// The rows of a table section (item 0 is the table head); row_size is 64 or 288.
Result<std::vector<VpdTableRow>> vpd_read_table(const VpdReader& reader, const VpdSection& section, DWORD row_size);

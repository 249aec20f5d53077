// The data of an edit-rule section: the range record, four character-class
// blocks and the two message blocks behind them. What they mean belongs to the
// edit-field rules; this only reads them with their lengths checked.
#pragma once

#include <common/modeldata/vpd_reader.h>

#include <array>
#include <vector>

struct VpdEditRuleData {
  VpdRangeRecord range{};
  struct ClassBlock {
    int32_t nCode = 0;
    uint32_t nLength = 0;          // as stored: bytes, UTF-16 units for the third block
    std::vector<std::byte> data;   // nLength bytes (2 * nLength for the third block)
  };
  // Letters, digits, other single-byte characters, double-byte characters.
  std::array<ClassBlock, 4> classes;
  VpdEditRuleTail check{};   // timing, caption slot, text slot, range line, inch range line
  VpdEditRuleTail length{};  // range check, caption slot, text slot, line slot, spare
};

// section_offset is the offset of the section header (VPD_FindSection).
Result<VpdEditRuleData> vpd_read_edit_rule(const VpdReader& reader, DWORD section_offset);

/*
 * Reads an edit-rule section into a VpdEditRuleData by moving one cursor through the file. The
 * records lie back to back: the range record, four blocks of a head followed by its data, then two
 * tail records. Each block's stored length decides where the next record starts, so the order of
 * the reads is the layout itself. The first failure ends the read and no partial rule is returned.
 */
#include <common/modeldata/vpd_edit_rule.h>

namespace {

Error invalid(DWORD at, const std::string& what) {
  return Error::win32(ERROR_INVALID_DATA, "model data: edit rule at " + std::to_string(at) + ": " + what);
}

}  // namespace

Result<VpdEditRuleData> vpd_read_edit_rule(const VpdReader& reader, DWORD section_offset) {
  const DWORD size = VPD_FileSize(reader);
  if (section_offset == 0 || section_offset > size) return Error::win32(ERROR_NOT_FOUND, "model data: no edit rule");
  VpdEditRuleData rule;
  // Kept in 64 bits, so adding to an offset near 4 GiB cannot wrap past the checks in take.
  uint64_t at = uint64_t{section_offset} + kVpdRangeAt;
  auto take = [&](size_t n) -> Result<DWORD> {
    if (at > size || n > size - at) return invalid(section_offset, "runs past the end of the file");
    const DWORD here = static_cast<DWORD>(at);
    at += n;
    return here;
  };
  auto range_at = take(sizeof(VpdRangeRecord));
  if (!range_at) return range_at.error();
  auto range = VPD_ReadRecord<VpdRangeRecord>(reader, *range_at);
  if (!range) return range.error();
  rule.range = *range;
  for (size_t b = 0; b < rule.classes.size(); ++b) {
    auto head_at = take(sizeof(VpdEditRuleBlockHead));
    if (!head_at) return head_at.error();
    auto head = VPD_ReadRecord<VpdEditRuleBlockHead>(reader, *head_at);
    if (!head) return head.error();
    auto& block = rule.classes[b];
    block.nCode = head->nCode;
    block.nLength = head->dwLength;
    // A length of 10 is 10 bytes in most blocks but 20 in the third (b == 2), which counts UTF-16
    // units.
    const uint64_t bytes = uint64_t{block.nLength} * (b == 2 ? 2 : 1);
    // Refused before the buffer is sized, so a corrupt length never drives the allocation.
    if (bytes > size) return invalid(section_offset, "class block " + std::to_string(b + 1) + " longer than the file");
    auto data_at = take(static_cast<size_t>(bytes));
    if (!data_at) return data_at.error();
    block.data.resize(static_cast<size_t>(bytes));
    auto s = VPD_ReadBlock(reader, *data_at, block.data);
    if (!s) return s.error();
  }
  auto check_at = take(sizeof(VpdEditRuleTail));
  if (!check_at) return check_at.error();
  auto check = VPD_ReadRecord<VpdEditRuleTail>(reader, *check_at);
  if (!check) return check.error();
  rule.check = *check;
  auto length_at = take(sizeof(VpdEditRuleTail));
  if (!length_at) return length_at.error();
  auto length = VPD_ReadRecord<VpdEditRuleTail>(reader, *length_at);
  if (!length) return length.error();
  rule.length = *length;
  return rule;
}

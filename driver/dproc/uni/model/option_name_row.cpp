/*
 * Reads and writes the common front part of a row through byte offsets into PackedOptionItem, so
 * one view serves every row kind whatever its size or alignment. The view owns nothing; the row
 * must outlive it.
 */
#include "option_name_row.h"

#include <common/records/record_text.h>

uint32_t OptionRowView::size() const { return load_le<uint32_t>(row_ + offsetof(PackedOptionItem, cbSize)); }

// The result points into the row itself, not into a copy.
std::string_view OptionRowView::keyword() const {
  const char* p = reinterpret_cast<const char*>(row_ + offsetof(PackedOptionItem, szKeyword));
  return read_ansi_field(std::span<const char>(p, sizeof(PackedOptionItem::szKeyword)));
}

int32_t OptionRowView::value() const { return load_le<int32_t>(row_ + offsetof(PackedOptionItem, nValue)); }

std::u16string OptionRowView::display() const {
  auto* field = reinterpret_cast<const Le<char16_t>*>(row_ + offsetof(PackedOptionItem, szDisplay));
  return read_wide_field(std::span(field, std::size(PackedOptionItem{}.szDisplay)));
}

void OptionRowView::set_display(std::u16string_view text) {
  auto* field = reinterpret_cast<Le<char16_t>*>(row_ + offsetof(PackedOptionItem, szDisplay));
  write_wide_field(std::span(field, std::size(PackedOptionItem{}.szDisplay)), text);
}

/*
 * Puts the display names of a text section into the rows of an in-memory option table, matching
 * section items to rows by keyword without regard to ASCII case. The search stops at the first row
 * with an empty keyword, or at the table's count. One fill writes the names in place; the other
 * also reorders the rows to the section's order, building the result aside so that a failed read
 * leaves the table untouched.
 */
#include "option_name_fill.h"

#include <common/text_section.h>

#include <common/vpd_section.h>

#include <platform/text.h>

#include <cstring>
#include <new>
#include <vector>

namespace {

size_t rows_in_front_of_end(const OptionNameTable& table) {
  size_t n = 0;
  while (n < table.count && !table.row(n).keyword().empty()) ++n;
  return n;
}

std::byte* find_row(const OptionNameTable& table, std::byte* bytes, size_t rows, std::string_view keyword) {
  for (size_t i = 0; i < rows; ++i) {
    OptionRowView row(bytes + i * table.row_size);
    if (platform::iequals_ascii(row.keyword(), keyword)) return bytes + i * table.row_size;
  }
  return nullptr;
}

}  // namespace

bool FillOptionNames(const VpdReader& reader, std::string_view section, const OptionNameTable& table) {
  auto items = read_text_section(reader, section);
  if (!items) return false;
  const size_t rows = rows_in_front_of_end(table);
  for (const auto& item : *items) {
    if (item.text.empty()) continue;
    if (std::byte* row = find_row(table, table.bytes, rows, item.keyword)) OptionRowView(row).set_display(item.text);
  }
  return true;
}

bool FillOptionNamesInOrder(const VpdReader& reader, std::string_view section, const OptionNameTable& table) {
  if (table.count == 0) return false;
  auto found = vpd_find_section(reader, section);
  if (!found || !*found) return false;
  auto items = vpd_read_text_items(reader, **found, VpdWalk::Index);
  if (!items) return false;
  const size_t rows = rows_in_front_of_end(table);
  std::vector<std::byte> rebuilt;
  try {
    rebuilt.assign(table.count * table.row_size, std::byte{0});
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The end row must stay: a section longer than the table fills its rows
  // and no more.
  const size_t limit = table.count - 1;
  // Counts rows written, not items read, so an unknown keyword leaves no gap. With items A, X, B
  // and rows A, B, the result is A, B and then zeroed rows, whose empty keyword ends the table.
  size_t kept = 0;
  for (size_t i = 0; i < items->size() && i < rows && kept < limit; ++i) {
    const auto& item = (*items)[i];
    const std::byte* from = find_row(table, table.bytes, rows, item.keyword);
    if (!from) continue;
    std::byte* to = rebuilt.data() + kept * table.row_size;
    std::memcpy(to, from, table.row_size);
    if (!item.text.empty()) OptionRowView(to).set_display(item.text);
    ++kept;
  }
  std::memcpy(table.bytes, rebuilt.data(), rebuilt.size());
  return true;
}

void copy_option_rows(const OptionNameTable& from, const OptionNameTable& to) {
  if (from.row_size != to.row_size || to.count == 0) return;
  // A target of 10 rows takes at most 9, so its last row is never overwritten.
  const size_t n = std::min(from.count, to.count - 1);
  std::memcpy(to.bytes, from.bytes, n * to.row_size);
}

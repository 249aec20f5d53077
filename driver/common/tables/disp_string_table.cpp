/*
 * Fills the dialog text tables from model data and looks rows up in them. Each function first cuts
 * the table at its end row through disp_string_count, so text and lookups stay within the named
 * rows.
 */
#include <common/tables/disp_string_table.h>

#include <common/modeldata/text_section.h>

#include <platform/text.h>

// The size test comes first, so a table without an end row is counted in full and not read past
// its end.
size_t disp_string_count(std::span<const DispStringItem> table) {
  size_t n = 0;
  while (n < table.size() && table[n].szKeyword[0] != '\0') ++n;
  return n;
}

std::span<const DispStringItem> disp_string_rows(std::span<const DispStringItem> table) {
  return table.first(disp_string_count(table));
}

const DispStringItem* find_disp_string(std::span<const DispStringItem> table, std::string_view keyword) {
  for (const auto& row : disp_string_rows(table))
    if (platform::from_fixed(std::span<const char>(row.szKeyword)) == keyword) return &row;
  return nullptr;
}

// The section is read completely before a row changes. If two items carry the same keyword, the
// later non-empty text replaces the earlier one in the same row.
bool FillDispStringTable(const VpdReader& reader, std::string_view section, std::span<DispStringItem> table) {
  auto items = read_text_section(reader, section);
  if (!items) return false;
  auto rows = table.first(disp_string_count(table));
  for (const auto& item : *items) {
    if (item.text.empty()) continue;
    for (auto& row : rows) {
      if (platform::iequals_ascii(platform::from_fixed(std::span<const char>(row.szKeyword)), item.keyword)) {
        platform::copy_to_fixed(std::span<char16_t>(row.szText), item.text);
        break;
      }
    }
  }
  return true;
}

/*
 * Fills a keyword-to-text table from a text section and looks up its rows. A row with an empty
 * keyword ends the table early, so filling and lookup both see only the rows before it.
 */
#include "disp_string_table.h"

#include "text_section.h"

#include <platform/text.h>

std::span<DispStringItem> disp_string_rows(std::span<DispStringItem> table) {
  size_t n = 0;
  while (n < table.size() && table[n].szKeyword[0] != '\0') ++n;
  return table.first(n);
}

std::span<const DispStringItem> disp_string_rows(std::span<const DispStringItem> table) {
  size_t n = 0;
  while (n < table.size() && table[n].szKeyword[0] != '\0') ++n;
  return table.first(n);
}

const DispStringItem* find_disp_string(std::span<const DispStringItem> table, std::string_view keyword) {
  for (const auto& row : disp_string_rows(table))
    if (platform::from_fixed(std::span<const char>(row.szKeyword)) == keyword) return &row;
  return nullptr;
}

// Keywords match here with ASCII case ignored, though find_disp_string compares them exactly.
// Unknown keywords are skipped, and a repeated one overwrites the earlier text.
bool FillDispStringTable(const VpdReader& reader, std::string_view section, std::span<DispStringItem> table) {
  auto items = read_text_section(reader, section);
  if (!items) return false;
  auto rows = disp_string_rows(table);
  for (const auto& item : *items) {
    // An empty text leaves the row's present text standing.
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

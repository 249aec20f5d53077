/*
 * Puts the model data's display names into option-name tables. Both fill functions read the
 * section's text items, index the table's rows by keyword and write the texts through
 * OptionRowView. One changes rows where they stand; the other builds a new row order in a buffer
 * and copies it over the table at the end.
 */
#include "option_name_fill.h"

#include <common/modeldata/text_section.h>

#include <common/modeldata/vpd_section.h>

#include <platform/text.h>

#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The count bounds the scan even when no row has an empty keyword.
size_t rows_in_front_of_end(const OptionNameTable& table) {
  size_t n = 0;
  while (n < table.count && !table.row(n).keyword().empty()) ++n;
  return n;
}

std::string folded(std::string_view keyword) {
  std::string s(keyword);
  for (char& c : s) c = static_cast<char>(platform::ascii_lower(static_cast<unsigned char>(c)));
  return s;
}

// The first row of each keyword, compared ignoring ASCII case: sections name
// hundreds of options, and a scan of the table per item made each load's
// text pass quadratic.
class RowIndex {
 public:
  // emplace keeps the entry already there, so the first of several rows with one keyword is the
  // one found. The index points into the caller's rows and is valid only while they stay in place.
  RowIndex(const OptionNameTable& table, std::byte* bytes, size_t rows) {
    first_.reserve(rows);
    for (size_t i = 0; i < rows; ++i) {
      std::byte* row = bytes + i * table.row_size;
      first_.emplace(folded(OptionRowView(row).keyword()), row);
    }
  }
  std::byte* find(std::string_view keyword) const {
    const auto it = first_.find(folded(keyword));
    return it == first_.end() ? nullptr : it->second;
  }

 private:
  std::unordered_map<std::string, std::byte*> first_;
};

}  // namespace

bool FillOptionNames(const VpdReader& reader, std::string_view section, const OptionNameTable& table) {
  auto items = read_text_section(reader, section);
  if (!items) return false;
  try {
    const RowIndex index(table, table.bytes, rows_in_front_of_end(table));
    for (const auto& item : *items) {
      if (item.text.empty()) continue;
      if (std::byte* row = index.find(item.keyword)) OptionRowView(row).set_display(item.text);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool FillOptionNamesInOrder(const VpdReader& reader, std::string_view section, const OptionNameTable& table) {
  // Without a row for the end, count - 1 below would wrap round to a huge limit.
  if (table.count == 0) return false;
  auto found = vpd_find_section(reader, section);
  if (!found || !*found) return false;
  auto items = vpd_read_text_items(reader, **found, VpdWalk::Index);
  if (!items) return false;
  const size_t rows = rows_in_front_of_end(table);
  std::vector<std::byte> rebuilt;
  try {
    const RowIndex index(table, table.bytes, rows);
    // Zero bytes provide the end row and clear the rows left over: with 5 rows and 2 kept, rows 2
    // to 4 are zero.
    rebuilt.assign(table.count * table.row_size, std::byte{0});
    // The end row must stay: a section longer than the table fills its rows
    // and no more.
    const size_t limit = table.count - 1;
    size_t kept = 0;
    for (size_t i = 0; i < items->size() && i < rows && kept < limit; ++i) {
      const auto& item = (*items)[i];
      const std::byte* from = index.find(item.keyword);
      if (!from) continue;
      std::byte* to = rebuilt.data() + kept * table.row_size;
      // The whole row is copied, so value, flags and extra bytes travel with the keyword; an empty
      // text keeps the old display name.
      std::memcpy(to, from, table.row_size);
      if (!item.text.empty()) OptionRowView(to).set_display(item.text);
      ++kept;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The index points into table.bytes, so the table may change only after the last lookup.
  std::memcpy(table.bytes, rebuilt.data(), rebuilt.size());
  return true;
}

// The last row of to is never written: two tables of 9 rows copy 8. The two must not overlap.
void copy_option_rows(const OptionNameTable& from, const OptionNameTable& to) {
  if (from.row_size != to.row_size || to.count == 0) return;
  const size_t n = std::min(from.count, to.count - 1);
  std::memcpy(to.bytes, from.bytes, n * to.row_size);
}

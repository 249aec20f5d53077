// The walk every model table loader shares: find the section, read its entries
// in index order into a zeroed block of rows with the zero end row included,
// and store the block in ModelInfo only when every entry could be read. A
// damaged section counts as absent: no table with holes or half its rows.
//
// Every copy into a row is bounded by its field: keywords keep 31 bytes,
// display names one character less than their field (cut on a code-point
// boundary), ANSI texts one byte less than their field; each ends with a NUL.
#pragma once

#include <common/tables/model_info.h>
#include <common/tables/model_sections.h>
#include <common/records/record_text.h>

#include <platform/text.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

namespace table_loader {

// fill_row's answer where an entry may make no row: keep the row or not.
using Kept = Result<bool>;

inline Error damaged(std::string_view section, size_t entry, const Error& cause) {
  return Error{cause.code, "model data: section " + std::string(section) + ", entry " + std::to_string(entry) +
                               ": " + cause.message};
}

template <size_t N>
void set_keyword(char (&field)[N], std::string_view keyword) {
  write_ansi_field(field, keyword);
}

template <size_t N>
void set_display(char16_t (&field)[N], std::u16string_view text) {
  platform::copy_to_fixed(std::span<char16_t>(field), text);
}

// A text field of an entry, up to its first NUL and at most one byte less
// than the row's field holds.
template <size_t N, size_t M>
void copy_text(char (&to)[N], const char (&from)[M], size_t from_at = 0) {
  static_assert(N <= M);
  size_t n = 0;
  while (n < N && from_at + n < M && from[from_at + n] != '\0') ++n;
  write_ansi_field(to, std::string_view(from + from_at, n));
}

// The keyword and display name an entry points at; an empty display text
// counts as none.
struct Names {
  std::string keyword;
  std::u16string display;
};
// Offset 0 is the file header, never a text: an entry without a display name.
inline Result<std::u16string> read_display(const VpdReader& reader, DWORD display_at) {
  if (display_at == 0) return std::u16string();
  auto display = VPD_ReadStringW(reader, display_at);
  if (!display && display.error().code == HRESULT_FROM_WIN32(ERROR_NOT_FOUND)) return std::u16string();
  return display;
}
inline Result<Names> read_names(const VpdReader& reader, DWORD keyword_at, DWORD display_at) {
  auto keyword = VPD_ReadStringA(reader, keyword_at);
  if (!keyword) return keyword.error();
  auto display = read_display(reader, display_at);
  if (!display) return display.error();
  return Names{std::move(*keyword), std::move(*display)};
}

template <class Row>
Status read_names(const VpdReader& reader, DWORD keyword_at, DWORD display_at, Row& row) {
  auto names = read_names(reader, keyword_at, display_at);
  if (!names) return names.error();
  set_keyword(row.head.szKeyword, names->keyword);
  set_display(row.szDisplay, names->display);
  return {};
}

template <class Row>
std::unique_ptr<Row[]> allocate_rows(size_t rows) {
  try {
    return std::make_unique<Row[]>(rows);  // value-initialised: all zero
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// The rows of the section's entries, one each in index order, then the end
// row (with its cbSize when the table kind asks for it). fill_row(row, entry
// offset, position) returns an error for an entry that cannot be read, else
// Status, or Kept when some entries make no row at all. Null when the section
// is absent, damaged or the block cannot be allocated.
template <class Row, class FillRow>
std::unique_ptr<Row[]> load_rows(const VpdReader& reader, ModelInfo& info, std::string_view name, bool sized_end_row,
                                 FillRow fill_row) {
  auto section = find_model_section(reader, info, name);
  if (!section) return nullptr;
  auto offsets = vpd_item_offsets(reader, *section, VpdWalk::Index);
  if (!offsets) {
    note_damage(info, offsets.error());
    return nullptr;
  }
  auto table = allocate_rows<Row>(offsets->size() + 1);
  if (!table) return nullptr;
  size_t rows = 0;
  for (size_t i = 0; i < offsets->size(); ++i) {
    Row& row = table[rows];
    auto result = fill_row(row, (*offsets)[i], i);
    if (!result) {
      note_damage(info, damaged(name, i, result.error()));
      return nullptr;
    }
    bool keep = true;
    if constexpr (!std::is_same_v<decltype(result), Status>) keep = *result;
    if (keep) {
      row.head.cbSize = sizeof(Row);
      ++rows;
    } else {
      row = Row{};
    }
  }
  if (sized_end_row) table[rows].head.cbSize = sizeof(Row);
  return table;
}

template <class Row, class FillRow>
bool load_table(const VpdReader& reader, ModelInfo* info, std::string_view name, OptionTable<Row> ModelInfo::*member,
                bool sized_end_row, FillRow fill_row) {
  if (!info) return false;
  auto table = load_rows<Row>(reader, *info, name, sized_end_row, fill_row);
  if (!table) return false;
  info->*member = std::move(table);
  return true;
}

// Option sections: keyword, display name, number and, where the row has one,
// the further text, from option entries (or, for media types, tray entries).
template <class Row, class Entry = VpdOptionEntry>
void load_option_table(const VpdReader& reader, ModelInfo* info, std::string_view name,
                       OptionTable<Row> ModelInfo::*member, uint16_t icon = kOptionIconId,
                       bool sized_end_row = false) {
  load_table<Row>(reader, info, name, member, sized_end_row, [&](Row& row, DWORD at, size_t) -> Status {
    auto entry = VPD_ReadRecord<Entry>(reader, at);
    if (!entry) return entry.error();
    if (Status s = read_names(reader, entry->dwKeyword, entry->dwDisplay, row); !s) return s;
    row.head.nValue = entry->nValue;
    row.head.wIconId = icon;
    if constexpr (requires { row.szText; }) copy_text(row.szText, entry->szText);
    return {};
  });
}

// Text item sections: keyword and display name; value_of(keyword) gives the number.
template <class ValueOf>
void load_text_item_table(const VpdReader& reader, ModelInfo* info, std::string_view name,
                          OptionTable<OptionItem> ModelInfo::*member, ValueOf value_of) {
  load_table<OptionItem>(reader, info, name, member, false, [&](OptionItem& row, DWORD at, size_t) -> Status {
    auto item = vpd_read_text_item(reader, at);
    if (!item) return item.error();
    set_keyword(row.head.szKeyword, item->keyword);
    set_display(row.szDisplay, item->text);
    row.head.nValue = value_of(item->keyword);
    row.head.wIconId = kOptionIconId;
    return {};
  });
}

}  // namespace table_loader

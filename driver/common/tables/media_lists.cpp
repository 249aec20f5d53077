/*
 * Gathers the rows of six option lists and packs each into one zeroed block. Rows come from the
 * model's tables through copy_rows and from texts in the model data through add_if_named;
 * make_list then copies them out. The paper and media tables must be loaded into the model record
 * first, because they are only copied here.
 */
#include <common/tables/media_lists.h>

#include <common/tables/model_info.h>
#include <common/tables/table_loader.h>

#include <platform/text.h>

#include <new>

namespace {

using table_loader::set_display;
using table_loader::set_keyword;

// Rows are built into a vector first, then copied into their zeroed block.
struct ListRow {
  std::string keyword;
  int32_t value = 0;
  std::u16string display;
};

template <class Row>
void copy_rows(std::vector<ListRow>& out, const Row* table) {
  for (const Row& row : table_rows(table))
    out.push_back({std::string(read_ansi_field(row.head.szKeyword)), row.head.nValue,
                   std::u16string(platform::from_fixed(std::span<const char16_t>(row.szDisplay)))});
}

// The list's "unknown" row, when its section gives the keyword a text.
void add_if_named(std::vector<ListRow>& out, const VpdReader& reader, std::string_view section,
                  std::string_view keyword, int32_t value) {
  // Without a text the row is left out, so a list can lack its "unknown" row.
  if (auto text = GetMediaListText(reader, section, keyword)) out.push_back({std::string(keyword), value, *text});
}

OptionTable<OptionItem> make_list(const std::vector<ListRow>& rows) {
  // The extra zeroed row ends the list. An empty list is still a block of one row, which leaves
  // null to mean that allocation failed.
  auto list = table_loader::allocate_rows<OptionItem>(rows.size() + 1);
  if (!list) return nullptr;
  for (size_t i = 0; i < rows.size(); ++i) {
    OptionItem& row = list[i];
    row.head.cbSize = sizeof row;
    set_keyword(row.head.szKeyword, rows[i].keyword);
    row.head.nValue = rows[i].value;
    row.head.wIconId = kOptionIconId;
    set_display(row.szDisplay, rows[i].display);
  }
  return list;
}

}  // namespace

std::optional<std::u16string> GetMediaListText(const VpdReader& reader, std::string_view section,
                                               std::string_view keyword) {
  auto found = vpd_find_section(reader, section);
  // The outer result carries a read failure and the inner one a missing section; the caller sees
  // both as no text.
  if (!found || !*found) return std::nullopt;
  auto items = vpd_read_text_items(reader, **found, VpdWalk::Chain);
  if (!items) return std::nullopt;
  for (const auto& item : *items) {
    if (!platform::iequals_ascii(item.keyword, keyword)) continue;
    // An empty text at the first match ends the search, so a later item with the same keyword is
    // not tried.
    if (item.text.empty()) return std::nullopt;
    char16_t field[48];
    set_display(field, item.text);
    return std::u16string(platform::from_fixed(std::span<const char16_t>(field)));
  }
  return std::nullopt;
}

std::unique_ptr<MediaTypeLists> BuildMediaTypeLists(const VpdReader& reader, const ModelInfo* info) {
  if (!info) return nullptr;
  try {
    std::vector<ListRow> paper, orientation, type, weight, color, punched;
    copy_rows(paper, info->pPaperInfo.get());
    add_if_named(paper, reader, "MediaTypeList_Size", "MediaTypeList_Size_Unknown", -1);
    // Orientation has no model table, so its rows come from section texts alone. The values 1 and
    // 2 equal DMORIENT_PORTRAIT and DMORIENT_LANDSCAPE.
    add_if_named(orientation, reader, "MediaTypeList_Orient", "MediaTypeList_Portrait", 1);
    add_if_named(orientation, reader, "MediaTypeList_Orient", "MediaTypeList_Landscape", 2);
    add_if_named(orientation, reader, "MediaTypeList_Orient", "MediaTypeList_Orient_Unknown", -1);
    copy_rows(type, info->pMediaType.get());
    add_if_named(type, reader, "MediaTypeList_Type", "MediaTypeList_Type_Unknown", -1);
    copy_rows(weight, info->pMediaWeight.get());
    add_if_named(weight, reader, "MediaTypeList_Weight", "MediaTypeList_Weight_Unknown", -1);
    copy_rows(color, info->pMediaColor.get());
    add_if_named(color, reader, "MediaTypeList_Color", "MediaTypeList_Color_Unknown", -1);
    copy_rows(punched, info->pMediaPrePunched.get());
    // The unknown value is 255 here but -1 in the other lists, so a search by value must not
    // assume -1.
    add_if_named(punched, reader, "MediaTypeList_Hole", "MediaTypeList_Hole_Unknown", 255);

    auto lists = std::make_unique<MediaTypeLists>();
    lists->pPaperSize = make_list(paper);
    lists->pOrientation = make_list(orientation);
    lists->pMediaType = make_list(type);
    lists->pMediaWeight = make_list(weight);
    lists->pMediaColor = make_list(color);
    lists->pPrePunched = make_list(punched);
    // One failed list fails the whole set; the lists already made are freed with the object.
    if (!lists->pPaperSize || !lists->pOrientation || !lists->pMediaType || !lists->pMediaWeight ||
        !lists->pMediaColor || !lists->pPrePunched)
      return nullptr;
    return lists;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void FreeMediaTypeLists(std::unique_ptr<MediaTypeLists>& lists) { lists.reset(); }

/*
 * Keeps one process-wide table of tray keywords and ids, and builds the model's tray tables, the
 * special-tray lists and defaults of the settings record. UpdateBuiltinTrayTable should run first:
 * LoadSpecialTrayList, GetSpecialTrayDefault and FillTrayMediaDefaults take ids from that table
 * and would otherwise see the compiled-in ones. LoadInTrayTable comes before
 * LoadMediaTypeTrayNames and FillTrayMediaDefaults, which do nothing without pInTray. The lookups
 * at the end read the PTInfoEach entries that FillTrayMediaDefaults writes.
 */
#include <common/tables/tray_tables.h>

#include <common/tables/model_info.h>
#include <common/tables/table_loader.h>

#include <platform/text.h>

#include <array>

namespace {

using platform::iequals_ascii;
using table_loader::copy_text;
using table_loader::Kept;
using table_loader::load_table;
using table_loader::read_names;
using table_loader::set_display;
using table_loader::set_keyword;

// Index k is both the bit number of the SpecialTray value and the column in szSpecial. Reordering
// this list alone would look keywords up in the wrong column.
constexpr std::string_view kSpecialSections[kSpecialTrayKinds] = {
    "FCoverTray", "BCoverTray", "SeparatePageTray", "OHPIntTray", "PIFrontCover", "PIBackCover", "PerPageListPaperSrc",
};

using TrayTable = std::array<BuiltinTrayRow, std::size(kBuiltinTrays)>;

TrayTable compiled_in_trays() {
  TrayTable table{};
  for (size_t i = 0; i < table.size(); ++i) {
    write_ansi_field(table[i].szTray, kBuiltinTrays[i].tray);
    table[i].nTrayId = kBuiltinTrays[i].id;
    for (size_t k = 0; k < kSpecialTrayKinds; ++k) write_ansi_field(table[i].szSpecial[k], kBuiltinTrays[i].special[k]);
  }
  return table;
}

// Process-wide: changed only while the model tables are built at start-up.
TrayTable& tray_table() {
  // Built on first use, so a caller gets the compiled-in rows even before a model has been read.
  static TrayTable table = compiled_in_trays();
  return table;
}

std::optional<size_t> special_column(std::string_view section) {
  for (size_t k = 0; k < kSpecialTrayKinds; ++k)
    if (iequals_ascii(kSpecialSections[k], section)) return k;
  return std::nullopt;
}

// The column is the number of shifts that bring the bit down to 1: OHPIntTray is 8, goes 4, 2, 1,
// and gives column 3. The value must have exactly one bit set.
size_t column_of(SpecialTray kind) {
  size_t k = 0;
  for (auto bit = static_cast<uint32_t>(kind); bit > 1; bit >>= 1) ++k;
  return k;
}

// Loading and reading a list both go through this mapping and use its result untested, so a new
// SpecialTray value needs a case here.
OptionTable<OptionItem> ModelInfo::*list_member(SpecialTray kind) {
  switch (kind) {
    case SpecialTray::FCoverTray: return &ModelInfo::pFCoverTray;
    case SpecialTray::BCoverTray: return &ModelInfo::pBCoverTray;
    case SpecialTray::SeparatePageTray: return &ModelInfo::pSeparatePageTray;
    case SpecialTray::OHPIntTray: return &ModelInfo::pOHPIntTray;
    case SpecialTray::PIFrontCover: return &ModelInfo::pPIFrontCover;
    case SpecialTray::PIBackCover: return &ModelInfo::pPIBackCover;
    case SpecialTray::PerPageListPaperSrc: return &ModelInfo::pPerPageListPaperSrc;
  }
  return nullptr;
}

template <size_t N>
constexpr OptionItem cover_row(const char (&keyword)[N], int32_t value) {
  // N counts the terminating NUL, so a keyword that compiles always fits with its end.
  static_assert(N <= sizeof(OptionHead::szKeyword));
  OptionItem row{};
  row.head.cbSize = sizeof(OptionItem);
  for (size_t i = 0; i < N; ++i) row.head.szKeyword[i] = keyword[i];
  row.head.nValue = value;
  row.head.wIconId = kOptionIconId;
  return row;
}

// Each list ends with its empty row.
constexpr OptionItem kDriverFrontCovers[] = {
    cover_row("Blank_FCover", 1), cover_row("Print_S_FCover", 2), cover_row("Print_D_FCover", 3), OptionItem{}};
constexpr OptionItem kPrinterFrontCovers[] = {
    cover_row("Blank_FCover_PJL", 4), cover_row("Print_FCover_PJL", 5), OptionItem{}};
constexpr OptionItem kDriverBackCovers[] = {
    cover_row("Blank_BCover", 1), cover_row("Print_S_BCover", 2), cover_row("Print_D_BCover", 3), OptionItem{}};
constexpr OptionItem kPrinterBackCovers[] = {
    cover_row("Blank_BCover_PJL", 4), cover_row("Print_BCover_PJL", 5), OptionItem{}};

}  // namespace

std::span<const BuiltinTrayRow> builtin_tray_table() { return tray_table(); }

void UpdateBuiltinTrayTable(const VpdReader& reader) {
  // Every build starts from the compiled-in rows, so a second model read in
  // the same process never sees the first one's ids.
  tray_table() = compiled_in_trays();
  // Changes gather in this copy and are published only after the last entry, so an early return
  // leaves the compiled-in rows and not a half-changed table.
  TrayTable table = compiled_in_trays();
  auto found = vpd_find_section(reader, "ALL_InTray");
  if (!found || !*found) return;
  auto offsets = vpd_item_offsets(reader, **found, VpdWalk::Index);
  if (!offsets) return;
  for (DWORD at : *offsets) {
    auto entry = VPD_ReadTrayEntry(reader, at);
    if (!entry) return;
    auto keyword = VPD_ReadStringA(reader, entry->dwKeyword);
    if (!keyword) return;
    for (auto& row : table) {
      if (!iequals_ascii(read_ansi_field(row.szTray), *keyword)) continue;
      row.nTrayId = static_cast<int16_t>(entry->nValue.get());
      copy_text(row.szTrayText, entry->szText);
      // Only the first row with the keyword is changed; if two entries carry the same keyword, the
      // later entry wins.
      break;
    }
  }
  tray_table() = table;
}

// The id is the row's current one, so it includes what "ALL_InTray" changed; the first row with a
// matching keyword decides.
std::optional<int16_t> LookupSpecialTrayId(std::string_view section, std::string_view keyword) {
  const auto column = special_column(section);
  if (!column) return std::nullopt;
  for (const auto& row : tray_table())
    if (iequals_ascii(read_ansi_field(row.szSpecial[*column]), keyword)) return row.nTrayId;
  return std::nullopt;
}

std::optional<int16_t> GetSpecialTrayDefault(const VpdReader& reader, std::string_view section) {
  auto keyword = VPD_GetSectionString(reader, section, 128);
  if (!keyword) return std::nullopt;
  return LookupSpecialTrayId(section, *keyword);
}

void LoadInTrayTable(const VpdReader& reader, ModelInfo* info) {
  load_table<TrayInfo>(reader, info, "InTray", &ModelInfo::pInTray, true, [&](TrayInfo& row, DWORD at, size_t) -> Kept {
    auto entry = VPD_ReadTrayEntry(reader, at);
    if (!entry) return entry.error();
    // Tested before the names are read, so an entry that is switched off cannot reject the table
    // through an unreadable name.
    if (entry->nFlags == 0) return false;
    if (Status s = read_names(reader, entry->dwKeyword, entry->dwDisplay, row); !s) return s.error();
    row.head.nValue = entry->nValue;
    row.head.wIconId = kOptionIconId;
    copy_text(row.szText, entry->szText);
    return true;
  });
}

void LoadMediaTypeTrayNames(const VpdReader& reader, ModelInfo* info) {
  if (!info || !info->pInTray) return;
  auto section = find_model_section(reader, *info, "MediaTypeList_Tray");
  if (!section) return;
  auto items = vpd_read_text_items(reader, *section, VpdWalk::Chain);
  if (!items) {
    note_damage(*info, items.error());
    return;
  }
  const auto trays = table_rows(info->pInTray.get());
  // One row per input tray plus the end row. A tray that no item names keeps its own keyword and
  // an empty display name.
  auto table = table_loader::allocate_rows<TrayNameItem>(trays.size() + 1);
  if (!table) return;
  for (size_t i = 0; i < trays.size(); ++i) {
    TrayNameItem& row = table[i];
    row.head = trays[i].head;
    // The copied head carries the size of a TrayInfo row, so it is set again for this row type.
    row.head.cbSize = sizeof row;
  }
  table[trays.size()].head.cbSize = sizeof(TrayNameItem);
  // An item names a tray by ending with its keyword: "MediaTypeList_InTray1"
  // is tray "InTray1".
  for (const auto& item : *items) {
    const std::string_view k = item.keyword;
    for (size_t i = 0; i < trays.size(); ++i) {
      const std::string_view tray = read_ansi_field(table[i].head.szKeyword);
      // For "MediaTypeList_InTray1", 21 characters, and "InTray1", 7, the part from position 14 is
      // compared. The length test keeps the subtraction from wrapping below 0.
      if (tray.size() >= k.size() || !iequals_ascii(k.substr(k.size() - tray.size()), tray)) continue;
      // The tray's row now holds the longer item keyword, so a second item with the same keyword
      // no longer matches it and the first one stays.
      set_keyword(table[i].head.szKeyword, k);
      set_display(table[i].szDisplay, item.text);
      break;
    }
  }
  info->pMediaTypeList_Tray = std::move(table);
}

void LoadSpecialTrayList(const VpdReader& reader, ModelInfo* info, SpecialTray kind) {
  const std::string_view name = kSpecialSections[column_of(kind)];
  // Ids are resolved while the list is built; a later change of the built-in table does not reach
  // rows already stored.
  table_loader::load_text_item_table(reader, info, name, list_member(kind), [name](std::string_view keyword) {
    return LookupSpecialTrayId(name, keyword).value_or(0);
  });
}

const OptionItem* special_tray_list(const ModelInfo& info, SpecialTray kind) {
  return (info.*list_member(kind)).get();
}

// The section's default keyword is turned into a number through the caller's table; dev is
// untouched whenever the answer is false.
bool SetLocationDefault(const VpdReader& reader, std::string_view section, const OptionWideTextItem* table,
                        OEMDEV& dev) {
  auto keyword = VPD_GetSectionString(reader, section, 128);
  if (!keyword) return false;
  const OptionWideTextItem* row = find_option_row(table, *keyword);
  if (!row) return false;
  const auto source = static_cast<uint32_t>(row->head.nValue);
  if (iequals_ascii(section, "OvlForm_Location")) {
    dev.dwOvlSrcType = source;
  } else if (iequals_ascii(section, "Prof_Location")) {
    for (ProfileEntry* p : {&dev.CharRGBSc, &dev.ImageRGBSc, &dev.GraphRGBSc, &dev.SimProfile, &dev.DestProfile})
      p->dwSrcType = source;
  }
  return true;
}

void FillTrayMediaDefaults(const ModelInfo* info, OEMDEV& dev) {
  if (!info || !info->pInTray) return;
  // Row 0 of the built-in table must stay the automatic tray. Its id is read from there because
  // "ALL_InTray" may have changed it.
  const int16_t automatic = tray_table()[0].nTrayId;
  size_t n = 0;
  for (const TrayInfo& tray : table_rows(info->pInTray.get())) {
    if (tray.head.nValue == automatic) continue;
    // Trays beyond the capacity of PTInfoEach are left out; the automatic tray was skipped before
    // and takes no entry.
    if (n == std::size(dev.PTInfoEach)) break;
    PTInfo& each = dev.PTInfoEach[n++];
    write_ansi_field(each.szKey, read_ansi_field(tray.head.szKeyword));
    each.nValue = static_cast<uint32_t>(tray.head.nValue);
    // The type comes from nMediaType, the other three from PTInfoAuto, so both must hold their
    // defaults before this runs.
    each.nPaperType2 = dev.nMediaType;
    each.nPaperWeight = dev.PTInfoAuto.nPaperWeight;
    each.nPaperColor = dev.PTInfoAuto.nPaperColor;
    each.nPaperPrePunched = dev.PTInfoAuto.nPaperPrePunched;
  }
}

CoverOptionLists SetCoverModeDefaults(const ModelInfo* info, OEMDEV& dev) {
  // Without a model both flags are false, which gives the printer's covers and mode 4.
  const bool front_by_driver = info && info->fsFCoverPrint;
  const bool back_by_driver = info && info->fsBCoverPrint;
  // 1 and 4 are the numbers of the blank cover, the first row of the list returned below, so mode
  // and list have to follow the same flag.
  dev.nFrontCoverMode = front_by_driver ? 1 : 4;
  dev.nBackCoverMode = back_by_driver ? 1 : 4;
  return {front_by_driver ? kDriverFrontCovers : kPrinterFrontCovers,
          back_by_driver ? kDriverBackCovers : kPrinterBackCovers};
}

int16_t GetTrayMediaType(const ModelInfo* model, int32_t tray, const OEMDEV& record) {
  // Replaced before the test for the automatic tray, so 0x7FFF with a default source of 7 is
  // answered as the automatic tray.
  if (tray == kSameAsBodyTrayId) tray = record.nDefaultSource.get();
  if (tray == kAutoTrayId)
    return model && model->fsMediaTypeDetail ? record.PTInfoAuto.nPaperType2.get() : record.nMediaType.get();
  const int i = GetTrayInfoIndex(tray, record);
  // Index 10 lies past the entries read here and must not be used as a subscript.
  return i < 10 ? record.PTInfoEach[i].nPaperType2.get() : int16_t{0};
}

int GetTrayInfoIndex(int32_t tray, const OEMDEV& record) {
  if (tray == kAutoTrayId) return 10;
  // The first entry with the number wins. The comparison is made in 64 bits so that a negative
  // tray cannot equal an unsigned stored number, such as -1 and 4294967295.
  for (int i = 0; i < 10; ++i)
    if (static_cast<int64_t>(record.PTInfoEach[i].nValue.get()) == tray) return i;
  return 10;
}

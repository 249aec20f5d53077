/*
 * Turns the "DeviceOption" section into feature rows that each own an option list, and tells which
 * option a DevOption record has installed. LoadDevOptionTable reads the features and calls
 * LoadDevOptionList for each, using the feature's keyword as the section name. The record holds
 * positions, not names: Option[i] belongs to table row i, and its value is a row number in that
 * row's list. Row order in the table and in the lists therefore gives stored records their
 * meaning, and the two lookups at the end depend on it.
 */
#include <common/tables/devoption_table.h>

#include <common/tables/model_info.h>
#include <common/tables/model_sections.h>
#include <common/tables/paper_tables.h>
#include <common/tables/table_loader.h>

#include <platform/text.h>

#include <algorithm>
#include <array>

namespace {

using platform::iequals_ascii;
using table_loader::allocate_rows;
using table_loader::read_names;

// Options a feature does not offer on this model. The interim authentication
// server needs the model's switch; the fixed secure-print options need a model
// field that no model data key sets, so they are never offered.
bool dropped(const ModelInfo* info, std::string_view feature, std::string_view option) {
  // The feature's list then holds just its end row. It is still not null, so LoadDevOptionTable
  // does not take it for a failed load.
  if (iequals_ascii(feature, "OpFixSecurePrint")) return true;
  // Without a ModelInfo the switch counts as off and the option is dropped.
  return iequals_ascii(feature, "DevUserAuthentication") && iequals_ascii(option, "DevUserAuthentic_InterSV") &&
         !(info && info->fsInterimAuthenticSetting);
}

}  // namespace

// Kept rows are packed to the front in index order. A failed read returns null and frees the rows
// read so far. *default_position is written just before the successful return, and only if a
// default was found, so the caller sets its fallback beforehand.
OptionTable<OptionItem> LoadDevOptionList(const VpdReader& reader, const ModelInfo* info, std::string_view feature,
                                          uint32_t* default_position) {
  auto found = vpd_find_section(reader, feature);
  if (!found || !*found) return nullptr;
  auto offsets = vpd_item_offsets(reader, **found, VpdWalk::Index);
  if (!offsets) return nullptr;
  auto default_keyword = VPD_GetSectionString(reader, feature, 128);
  // One row more than there are items, so that the end row fits even when nothing is dropped.
  auto list = allocate_rows<OptionItem>(offsets->size() + 1);
  if (!list) return nullptr;
  std::optional<uint32_t> position;
  uint32_t kept = 0;
  for (DWORD at : *offsets) {
    auto entry = VPD_ReadRecord<VpdShortEntry>(reader, at);
    if (!entry) return nullptr;
    OptionItem& row = list[kept];
    if (Status s = read_names(reader, entry->dwKeyword, entry->dwDisplay, row); !s) return nullptr;
    if (dropped(info, feature, read_ansi_field(row.head.szKeyword))) {
      // The names are already in the row. Clearing it lets the next option reuse the slot or,
      // after the last item, leaves an empty keyword for the end row.
      row = OptionItem{};
      continue;
    }
    row.head.cbSize = sizeof row;
    // Numbered by kept rows, not by items: with three items and the second dropped, the others get
    // 0 and 1 and the end row stands at index 2.
    row.head.nValue = static_cast<int32_t>(kept);
    row.head.wIconId = kOptionIconId;
    // Tested after the drop, so a default naming a dropped option sets no position.
    if (default_keyword && keyword_equals(row.head.szKeyword, *default_keyword)) position = kept;
    ++kept;
  }
  list[kept].head.cbSize = sizeof(OptionItem);
  if (position && default_position) *default_position = *position;
  return list;
}

DevOptionTable LoadDevOptionTable(const VpdReader& reader, const ModelInfo* info, DevOption& defaults) {
  // Cleared before the first read, so that every early return leaves zeros and not the choices of
  // an earlier load.
  defaults.OptionCount = 0;
  for (auto& o : defaults.Option) o = 0;
  auto found = vpd_find_section(reader, "DeviceOption");
  if (!found || !*found) return nullptr;
  auto offsets = vpd_item_offsets(reader, **found, VpdWalk::Index);
  if (!offsets) return nullptr;
  auto table = allocate_rows<DevOptFeature>(offsets->size() + 1);
  if (!table) return nullptr;
  // The defaults change only once every feature's list stands.
  std::array<uint32_t, kDevOptionMaxFeatures> positions{};
  for (size_t i = 0; i < offsets->size(); ++i) {
    auto entry = VPD_ReadRecord<VpdShortEntry>(reader, (*offsets)[i]);
    if (!entry) return nullptr;
    DevOptFeature& row = table[i];
    row.head.cbSize = sizeof(DevOptFeature);
    if (Status s = read_names(reader, entry->dwKeyword, entry->dwDisplay, row); !s) return nullptr;
    row.head.nValue = static_cast<int32_t>(i);
    // Rows past the record's entries still get their list, but have no place for a default and
    // pass null.
    row.pOptions = LoadDevOptionList(reader, info, read_ansi_field(row.head.szKeyword),
                                     i < positions.size() ? &positions[i] : nullptr);
    // One unreadable list discards the whole table. Leaving out just that row would shift the
    // later rows against their Option entries.
    if (!row.pOptions) return nullptr;
  }
  table[offsets->size()].head.cbSize = sizeof(DevOptFeature);
  // With 70 features the table has 70 rows, but OptionCount becomes 64.
  const size_t count = std::min(offsets->size(), kDevOptionMaxFeatures);
  defaults.OptionCount = static_cast<uint32_t>(count);
  for (size_t i = 0; i < count; ++i) defaults.Option[i] = positions[i];
  return table;
}

void FreeDevOptionTable(DevOptionTable& table) { table.reset(); }

void LoadTrayAndInitialDefaults(const VpdReader& reader, std::optional<std::string_view> paper_keyword,
                                DevOption& defaults) {
  const auto paper = ReadDefaultPaperSize(reader, nullptr, paper_keyword);
  const int32_t paper_id = paper ? paper->nPaperId : 0;
  const int32_t type = read_default_number(reader, "MediaType", sizeof(VpdTrayEntry), 12).value_or(0);
  const int32_t weight = read_default_number(reader, "MediaWeight", sizeof(VpdOptionEntry), 12).value_or(0);
  const int32_t color = read_default_number(reader, "MediaColor", sizeof(VpdOptionEntry), 12).value_or(0);
  // Masked before the zero test below: 0x100 becomes 0 and leaves the slot's field alone.
  const int32_t punched = read_default_number(reader, "MediaPrePunched", sizeof(VpdOptionEntry), 12).value_or(0) & 0xFF;
  for (DevTraySlot& slot : defaults.TraySlot) {
    if (paper_id) slot.PaperSize = static_cast<int16_t>(paper_id);
    if (type) slot.PaperType = static_cast<int16_t>(type);
    if (weight) slot.PaperWeight = static_cast<int16_t>(weight);
    if (color) slot.PaperColor = static_cast<int16_t>(color);
    if (punched) slot.PaperPrePunched = static_cast<BYTE>(punched);
  }
  const struct {
    std::string_view section;
    Le<int16_t> DevOption::*field;
  } initial[] = {{"AutoAcquisition", &DevOption::AutoAcquisition},
                 {"EMFSpool", &DevOption::EMFSpool},
                 {"EncryptionKey", &DevOption::EncryptionKey},
                 {"ConfirmFaxNumber", &DevOption::ConfirmFaxNumber}};
  // Here the optional itself is tested, so a default of 0 is written, unlike in the tray slots
  // above.
  for (const auto& i : initial)
    if (auto n = read_default_number(reader, i.section, sizeof(VpdShortEntry), 12))
      defaults.*(i.field) = static_cast<int16_t>(*n);
}

// Keyword and position must both agree: if the option stands at row 2 of the list, the result is
// true only when Option[i] is 2. An index past the list equals no j and gives false.
bool IsDevOptionSelected(const DevOption& record, const DevOptFeature* table, std::string_view feature,
                         std::string_view option) {
  const auto features = table_rows(table);
  for (size_t i = 0; i < features.size() && i < kDevOptionMaxFeatures; ++i) {
    if (read_ansi_field(features[i].head.szKeyword) != feature) continue;
    const auto options = table_rows(features[i].pOptions.get());
    for (size_t j = 0; j < options.size(); ++j)
      if (read_ansi_field(options[j].head.szKeyword) == option && record.Option[i] == j) return true;
  }
  return false;
}

// The result is a view into the table's own rows, so it must not be used after the table is freed.
// The first row with the feature's name decides; later ones are not looked at.
std::string_view SelectedOptionKeyword(const DevOptFeature* features, const DevOption* devoption,
                                       std::string_view feature) {
  if (!features || !devoption) return {};
  size_t row = 0;
  for (const DevOptFeature* f = features; f->head.szKeyword[0] != '\0'; ++f, ++row) {
    if (!platform::iequals_ascii(platform::from_fixed(std::span<const char>(f->head.szKeyword)), feature)) continue;
    // The record has no entry for rows past its 64: they select nothing.
    if (row >= kDevOptionMaxFeatures) return {};
    const uint32_t index = devoption->Option[row].get();
    const OptionItem* options = f->pOptions.get();
    if (!options) return {};
    // DevOption is printer data: its index is checked against the list.
    for (uint32_t i = 0; options[i].head.szKeyword[0] != '\0'; ++i)
      if (i == index) return platform::from_fixed(std::span<const char>(options[i].head.szKeyword));
    // Reached when the index is past the list: with three options and index 5, the loop stops at
    // the end row, index 3.
    return {};
  }
  return {};
}

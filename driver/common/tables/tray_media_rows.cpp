/*
 * Selects and names trays from the loaded ModelInfo tables and writes them into device option
 * slots; ListedInputTrays returns pointers into pInTray, so they last only as long as that table.
 */
#include <common/tables/tray_media_rows.h>

#include <common/records/record_text.h>
#include <common/tables/model_info.h>
#include <common/tables/tray_tables.h>

#include <algorithm>
#include <iterator>

std::vector<const TrayInfo*> ListedInputTrays(const ModelInfo* model) {
  std::vector<const TrayInfo*> trays;
  if (!model) return trays;
  for (const TrayInfo& tray : table_rows(model->pInTray.get())) {
    // Either the id or the keyword is enough to leave a row out, and a row left out uses up no
    // slot.
    if (tray.head.nValue == kAutoTrayId || keyword_equals(tray.head.szKeyword, "InTrayAuto")) continue;
    if (trays.size() == kDevOptionTraySlots) break;
    trays.push_back(&tray);
  }
  return trays;
}

std::u16string TrayDisplayName(const ModelInfo* model, int32_t tray_id) {
  std::u16string name;
  if (!model) return name;
  for (const TrayNameItem& row : table_rows(model->pMediaTypeList_Tray.get()))
    if (row.head.nValue == tray_id) name = std::u16string(platform::from_fixed(std::span<const char16_t>(row.szDisplay)));
  return name;
}

void StampTraySlot(DevTraySlot& slot, const TrayInfo& tray) {
  std::fill(std::begin(slot.szTray), std::end(slot.szTray), '\0');
  // One byte less than the field is copied, so the last byte keeps the NUL from the fill.
  std::copy_n(tray.head.szKeyword, sizeof slot.szTray - 1, slot.szTray);
  slot.nTrayId.set(tray.head.nValue);
}

std::u16string MediaValueText(std::span<const OptionItem> rows, int value) {
  for (const OptionItem& row : rows)
    if (row.head.nValue == value) return std::u16string(platform::from_fixed(std::span<const char16_t>(row.szDisplay)));
  return {};
}

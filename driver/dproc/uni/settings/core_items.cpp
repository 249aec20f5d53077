/*
 * Pushes values from a sheet's private settings into the host driver's own option items and
 * reports them through DrvUpdateUISetting. The updaters find their item in the array behind
 * pOEMCUIPParam, by public id or by name, and hand it to update_hidden, which changes, reports and
 * hides it. SyncCoreInstallableOptions instead matches items by their displayed text, and the
 * memory selection it leaves is what SaveCoreFreeMem later writes to the printer.
 * NotifyCoreApplyNow brings a document sheet's public fields in line with the record before it
 * calls the plug-in's callback.
 */
#include "core_items.h"

#include "core_item_sync.h"

#include "resource_libraries.h"
#include "uiproc_tables.h"

#include <common/tables/devoption_table.h>
#include <common/records/record_text.h>

#include <platform/registry.h>
#include <platform/resources.h>
#include <platform/spooler.h>
#include <platform/text.h>

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace {

// A name or option text below this limit is a resource id carried in the pointer itself and must
// not be read as a string.
constexpr ULONG_PTR kResourceIdLimit = 0x10000;

bool is_id(const void* p) { return reinterpret_cast<ULONG_PTR>(p) < kResourceIdLimit; }

std::span<OPTITEM> core_items(const DocumentSheetContext* doc) {
  if (!doc || !doc->pOEMCUIPParam || !doc->pOEMCUIPParam->pDrvOptItems) return {};
  return {doc->pOEMCUIPParam->pDrvOptItems, doc->pOEMCUIPParam->cDrvOptItems};
}

void tell_host(const DocumentSheetContext* doc, OPTITEM& item, DWORD mode) {
  if (!doc->pDriverUI) return;
  void* uiobj = doc->pOEMUIPSParam ? doc->pOEMUIPSParam->poemuiobj : nullptr;
  // The host's answer changes nothing here.
  (void)doc->pDriverUI->DrvUpdateUISetting(uiobj, &item, 0, mode);
}

// Shown and changed while the host takes the value, hidden again after.
template <class F>
void update_hidden(const DocumentSheetContext* doc, OPTITEM& item, DWORD mode, F&& apply) {
  // The value is applied between clearing the hide flag and telling the host, so the host is given
  // an item that is visible, marked changed and already holds the new selection.
  item.Flags = (item.Flags & ~OPTIF_HIDE) | OPTIF_CHANGED;
  apply(item);
  tell_host(doc, item, mode);
  item.Flags |= OPTIF_HIDE;
}

template <class P>
OPTITEM* find_item(std::span<OPTITEM> items, P&& match) {
  for (auto& item : items)
    if (match(item)) return &item;
  return nullptr;
}

OPTITEM* by_pub_id(std::span<OPTITEM> items, BYTE id) {
  return find_item(items, [id](const OPTITEM& item) { return item.DMPubID == id; });
}

OPTITEM* by_name_id(std::span<OPTITEM> items, ULONG_PTR id) {
  return find_item(items, [id](const OPTITEM& item) { return reinterpret_cast<ULONG_PTR>(item.pName) == id; });
}

}  // namespace

void UpdateCoreOptItemSel(SheetHandle sheet, BYTE dm_pub_id, LONG value) {
  DocumentSheetContext* doc = sheet_document_context(sheet);
  if (OPTITEM* item = by_pub_id(core_items(doc), dm_pub_id))
    update_hidden(doc, *item, OEMCUIP_DOCPROP, [value](OPTITEM& i) { i.Sel = value; });
}

void UpdateCoreOptItemByParam(SheetHandle sheet, BYTE dm_pub_id, LPCWSTR text_or_id) {
  DocumentSheetContext* doc = sheet_document_context(sheet);
  OPTITEM* item = by_pub_id(core_items(doc), dm_pub_id);
  if (!item) return;
  LONG selection = 0;
  if (item->pOptType && item->pOptType->pOptParam) {
    for (WORD i = 0; i < item->pOptType->Count; ++i) {
      const LPCWSTR data = item->pOptType->pOptParam[i].pData;
      // Both sides must be of the same kind before they are compared: an id such as 64865 is
      // matched as a number, and a string view is built only when data is a real pointer. A null
      // data counts as an id.
      const bool match = is_id(text_or_id) ? (is_id(data) && data == text_or_id)
                                           : (!is_id(data) && std::u16string_view(data) == text_or_id);
      if (match) {
        selection = i;
        break;
      }
    }
  }
  update_hidden(doc, *item, OEMCUIP_DOCPROP, [selection](OPTITEM& i) { i.Sel = selection; });
}

void UpdateCoreNupOptItem(SheetHandle sheet, void*, LONG value) {
  DocumentSheetContext* doc = sheet_document_context(sheet);
  if (OPTITEM* item = by_name_id(core_items(doc), kCoreNupItemName))
    update_hidden(doc, *item, OEMCUIP_DOCPROP, [value](OPTITEM& i) { i.Sel = value; });
}

void UpdateCoreNamedOptItemSel(SheetHandle sheet, ULONG_PTR name_id, LONG value) {
  DocumentSheetContext* doc = sheet_document_context(sheet);
  if (OPTITEM* item = by_name_id(core_items(doc), name_id))
    update_hidden(doc, *item, OEMCUIP_DOCPROP, [value](OPTITEM& i) { i.Sel = value; });
}

void SelectCoreLastForm(SheetHandle sheet) {
  DocumentSheetContext* doc = sheet_document_context(sheet);
  OPTITEM* item = by_pub_id(core_items(doc), DMPUB_FORMNAME);
  if (!item || !item->pOptType) return;
  // Count is one past the last index: with 12 forms the selection is 11.
  const LONG last = static_cast<LONG>(item->pOptType->Count) - 1;
  update_hidden(doc, *item, OEMCUIP_DOCPROP, [last](OPTITEM& i) { i.Sel = last; });
}

void UpdateCoreCollateCheck(SheetHandle sheet, void*, bool on) {
  DocumentSheetContext* doc = sheet_document_context(sheet);
  if (OPTITEM* item = by_pub_id(core_items(doc), DMPUB_COPIES_COLLATE))
    update_hidden(doc, *item, OEMCUIP_DOCPROP, [on](OPTITEM& i) {
      // Collation is the check box attached to the copies item, so the flag changes and Sel keeps
      // the number of copies.
      i.Flags = on ? (i.Flags | OPTIF_ECB_CHECKED) : (i.Flags & ~OPTIF_ECB_CHECKED);
    });
}

namespace {

// The values index kInstallableRows, names and feature_index alike, so a new entry needs its row
// at the same position, before kInstallables, which is the count.
enum Installable { kMemory, kInTray1, kInTray2, kInTray3, kInTray4, kInTray5, kDuplex, kManualFeed, kHdd, kMemoryCard, kInstallables };
// In the order the names are compared: the first match decides.
struct InstallableRow {
  const char* feature;
  UINT name_id;  // the host's item name, a string of imageres
};
constexpr InstallableRow kInstallableRows[kInstallables] = {
    {"OpMemory", 9002},  {"OpInTray1", 9950}, {"OpInTray2", 9951},    {"OpInTray3", 9952},
    {"OpInTray4", 9953}, {"OpInTray5", 9955}, {"OpDuplex", 9004},     {"OpManualFeed", 9005},
    {"OpHDD", 9006},     {"OpMemoryCard1", 9062},
};

// The memory item's selection for each memory option (larger ones keep it).
LONG memory_item_selection(uint32_t memory, LONG current) {
  if (memory == 0) return 11534;
  if (memory <= 8) return 12582;
  if (memory == 9) return 0;
  return current;
}

}  // namespace

// First finds, for each installable option, its place in the device option table and its host
// name, then walks the host's items and matches their names against those. Items that match
// nothing, or whose feature the table lacks, stay untouched.
void SyncCoreInstallableOptions(SheetHandle sheet, const DevOption* d) {
  DocumentSheetContext* doc = sheet_document_context(sheet);
  const auto items = core_items(doc);
  if (items.empty() || !d) return;
  const auto features = table_rows(uiproc_devoption_table());
  std::array<int, kInstallables> feature_index;
  std::array<std::u16string, kInstallables> names;
  for (size_t k = 0; k < kInstallables; ++k) {
    feature_index[k] = -1;
    // The index found here is later used on d->Option, hence the second bound.
    for (size_t i = 0; i < features.size() && i < kDevOptionMaxFeatures; ++i)
      if (keyword_equals(features[i].head.szKeyword, kInstallableRows[k].feature)) {
        feature_index[k] = static_cast<int>(i);
        break;
      }
    char16_t text[32] = {};
    if (LoadStringW(imageres_module(), kInstallableRows[k].name_id, text, 32) > 0) names[k] = text;
  }
  const auto selected_position = [&](int feature) { return d->Option[static_cast<size_t>(feature)].get(); };
  for (auto& item : items) {
    // is_id is also true for a null name, so the first character is read only from a real text
    // pointer.
    if (item.Level != 2 || is_id(item.pName) || !*item.pName) continue;
    const std::u16string_view name(item.pName);
    int match = -1;
    // Compares the beginning of the item's name, so text after the host's string does not matter.
    // A name that failed to load is empty and would match every item, so it is left out.
    for (size_t k = 0; k < kInstallables && match < 0; ++k)
      if (!names[k].empty() && name.substr(0, names[k].size()) == names[k]) match = static_cast<int>(k);
    if (match < 0 || feature_index[static_cast<size_t>(match)] < 0) continue;
    const int feature = feature_index[static_cast<size_t>(match)];
    if (match == kMemory) {
      const uint32_t memory = selected_position(feature);
      item.Sel = static_cast<LONG>(memory);
      item.Flags |= OPTIF_CHANGED;
      tell_host(doc, item, OEMCUIP_PRNPROP);
      item.Flags |= OPTIF_HIDE;
      // This item is named by id, so the outer loop skips it; it is updated here and, unlike the
      // item above, not hidden.
      for (auto& memory_item : items) {
        if (reinterpret_cast<ULONG_PTR>(memory_item.pName) != kCoreMemoryItemName) continue;
        memory_item.Sel = memory_item_selection(memory, memory_item.Sel);
        memory_item.Flags |= OPTIF_CHANGED;
        tell_host(doc, memory_item, OEMCUIP_PRNPROP);
      }
      continue;
    }
    const auto options = table_rows(features[static_cast<size_t>(feature)].pOptions.get());
    const uint32_t position = selected_position(feature);
    // The selected option means installed when its keyword begins with "Ena", whatever the case; a
    // position past the end of the list counts as not enabled.
    const bool enabled = position < options.size() &&
                         platform::iequals_ascii(read_ansi_field(options[position].head.szKeyword).substr(0, 3), "Ena");
    update_hidden(doc, item, OEMCUIP_PRNPROP, [enabled](OPTITEM& i) { i.Sel = enabled ? 1 : 0; });
  }
}

void SaveCoreFreeMem(SheetHandle sheet) {
  DocumentSheetContext* doc = sheet_document_context(sheet);
  OPTITEM* item = by_name_id(core_items(doc), kCoreMemoryItemName);
  if (!item) return;
  const DWORD value = static_cast<DWORD>(item->Sel);
  // A printer the user may not change keeps its old value; nothing to report.
  (void)SetPrinterDataW(Sheet_GetPrinter(sheet), u"FreeMem", REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                        sizeof value);
}

void NotifyCoreApplyNow(SheetHandle sheet, void*) {
  DocumentSheetContext* doc = sheet_document_context(sheet);
  if (!doc) return;
  SheetContext* context = reinterpret_cast<SheetContext*>(sheet->lParam);
  const bool printer = context->byKind == kSheetPrinter;
  // The block lives on this stack frame and is valid only during the callback. Its two device
  // pointers lead into the sheet's context, and stay null for a document sheet.
  ApplyNowBlock block{};
  block.hPropSheet = doc->hPropSheet;
  block.pOEMUIPSParam = doc->pOEMUIPSParam;
  block.pfnHostCallback = doc->pfnHostCallback;
  if (printer) {
    block.pDevOption = &context->prn.DevOpt;
    block.pHostCharge = &context->prn.HostCharge;
  }
  // What the user applies is taken whole: the public fields agree with the
  // record however the pages and the rules left them.
  if (!printer) SyncPublicFields(sheet);
  CPSUICBPARAM param{};
  param.cbSize = sizeof param;
  param.Reason = CPSUICB_REASON_APPLYNOW;
  param.UserData = reinterpret_cast<ULONG_PTR>(&block);
  if (doc->pOEMCUIPParam && doc->pOEMCUIPParam->OEMCUIPCallback)
    doc->pOEMCUIPParam->OEMCUIPCallback(&param, doc->pOEMCUIPParam);
  if (Sheet_IsChanged(sheet)) (printer ? context->prn.dwApplied : context->doc.dwApplied) = 1;
}

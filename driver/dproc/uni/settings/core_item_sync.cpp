#include "core_item_sync.h"

#include "core_items.h"
#include "devmode_procs.h"
#include "option_name_row.h"
#include "paper_lists.h"
#include "resource_libraries.h"
#include "sheet_rules.h"
#include "uiproc_tables.h"

#include <common/host/system_version.h>
#include <common/rules/binding_rules.h>

#include <platform/devmode.h>
#include <platform/resources.h>
#include <platform/text.h>

#include <array>
#include <span>
#include <string>

namespace {

constinit CopiesRule copies_rule = nullptr;

constexpr int16_t kUserDefinedPaper = 256;
constexpr int kHostTextChars = 64;

// The display name of the first row whose value is value; empty when no row
// has it. Rows of every kind begin with the option head and the display.
template <class Row>
std::u16string display_of(const Row* rows, int32_t value) {
  for (const Row& row : table_rows(rows))
    if (row.head.nValue == value) return std::u16string(platform::from_fixed(std::span<const char16_t>(row.szDisplay)));
  return {};
}

std::u16string paper_display(const PageWorkData* work, int32_t paper_id) {
  if (!work || !work->bPaperListsLoaded || !work->pInPaperList) return {};
  const auto* rows = static_cast<const PaperListRow*>(work->pInPaperList);
  for (DWORD i = 0; i < work->cInPaperList && rows[i].item.head.szKeyword[0]; ++i)
    if (rows[i].dwPaperId == static_cast<DWORD>(paper_id))
      return std::u16string(platform::from_fixed(std::span<const char16_t>(rows[i].item.szDisplay)));
  return {};
}

// A value the host's list has no entry for leaves the host's item as it
// is: selecting by a text no option carries would pick the item's first
// option, a setting the user never chose.
void select_by_text(SheetHandle sheet, BYTE item, const std::u16string& text) {
  if (!text.empty()) UpdateCoreOptItemByParam(sheet, item, text.c_str());
}

std::u16string imageres_text(UINT id) {
  std::array<char16_t, kHostTextChars> text{};
  if (LoadStringW(imageres_module(), id, text.data(), static_cast<int>(text.size())) <= 0) return {};
  return std::u16string(text.data());
}

// The N-up option the host's pages-per-sheet item selects by its name id;
// 0 when the record's N-up has no row.
WORD nup_name_id(SheetHandle sheet, const OEMDEV& record) {
  if (!record.bNup) return kCoreNupOffNameId;
  const NupOptionItem* rows = GetNupOptionTable(sheet, nullptr);
  for (size_t i = 0; rows && rows[i].item.szKeyword[0]; ++i)
    if (rows[i].item.nValue.get() == record.nNup) return rows[i].wNameId.get();
  return 0;
}

// The N-up index of the older system's own N-up item: 1 to 5 for the N-up
// values it knows, 0 for one page and every other layout.
LONG older_system_nup_index(const OEMDEV& record) {
  return record.bNup && record.nNup >= 1 && record.nNup <= 5 ? record.nNup : 0;
}

UINT duplex_text_id(const ModelInfo* model, const OEMDEV& record) {
  switch (record.nDuplex) {
    case 1: return kCoreDuplexNoneText;
    case 2:
    case 3:
    case 4:
      return IsLongEdgeBinding(model, record.nOrientation, record) ? kCoreDuplexLongEdgeText
                                                                   : kCoreDuplexShortEdgeText;
    default: return 0;
  }
}

}  // namespace

void SetCopiesRule(CopiesRule rule) { copies_rule = rule; }

void SyncCoreDriverItems(HWND page, SheetHandle sheet) {
  if (!sheet || Sheet_IsStandby(sheet)) return;
  const OEMDEV* record = Sheet_GetOEMDev(sheet);
  const ModelInfo* model = uiproc_model_info();
  if (!record || !model) return;

  // Paper.
  const int16_t paper = record->nPaperSize.get();
  if (paper == kUserDefinedPaper)
    SelectCoreLastForm(sheet);
  else
    select_by_text(sheet, DMPUB_FORMNAME, paper_display(Sheet_GetWorkData(sheet), paper));

  // Orientation.
  UpdateCoreOptItemByParam(sheet, DMPUB_ORIENTATION, record->nOrientation == 1 ? u"Portrait" : u"Landscape");

  // Media type: nothing at all for a value the model does not list.
  const int16_t media = record->nMediaType.get();
  const std::u16string media_text = display_of(model->pMediaType.get(), media);
  if (!media_text.empty()) UpdateCoreOptItemByParam(sheet, DMPUB_MEDIATYPE, media_text.c_str());

  // Input tray.
  const int16_t tray = record->nDefaultSource.get();
  select_by_text(sheet, DMPUB_DEFSOURCE, display_of(model->pInTray.get(), tray));

  // Copies: uncollated copies may first switch OHP interleave off.
  if (copies_rule) copies_rule(page, sheet);
  UpdateCoreOptItemSel(sheet, DMPUB_COPIES_COLLATE, record->nCopies.get());
  UpdateCoreCollateCheck(sheet, nullptr, record->bCollate != 0);

  // N-up, and the older system's own N-up item.
  if (const WORD name = nup_name_id(sheet, *record))
    UpdateCoreOptItemByParam(sheet, DMPUB_NUP, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(name)));
  if (GetOSVersionClass() == 0) UpdateCoreNupOptItem(sheet, nullptr, older_system_nup_index(*record));

  // Duplex, by the host's own option texts.
  if (const UINT id = duplex_text_id(model, *record)) select_by_text(sheet, DMPUB_DUPLEX, imageres_text(id));

  // Colour matching by the host, TrueType and quality.
  UpdateCoreOptItemSel(sheet, DMPUB_ICMMETHOD, 0);
  UpdateCoreOptItemSel(sheet, DMPUB_ICMINTENT, static_cast<LONG>(record->ColorICM.nIntent) - 1);
  UpdateCoreOptItemSel(sheet, DMPUB_TTOPTION, record->nTTFont ? 1 : 0);
  UpdateCoreOptItemSel(sheet, DMPUB_PRINTQUALITY, record->byResolution);

  // The public fields, every one the record has a copy of: whatever the
  // pass changed (a rule may move copies, duplex or the tray) the two parts
  // agree after it.
  SyncPublicFields(sheet);
}

void SyncPublicFields(SheetHandle sheet) {
  if (!sheet || Sheet_IsStandby(sheet)) return;
  const OEMDEV* record = Sheet_GetOEMDev(sheet);
  DEVMODEW* dm = Sheet_GetPublicDM(sheet);
  const DocumentSheetContext* doc = sheet_document_context(sheet);
  if (!record || !dm || !doc) return;
  UpdatePublicFromRecord(*dm, *record, IsHostExcel() && doc->dwExcelJobCtrl != 0);
}

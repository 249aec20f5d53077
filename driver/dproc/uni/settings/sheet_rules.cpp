/*
 * Runs the settings rules for a sheet or a document context: the entry points look up the model,
 * the default record and the record to change, then pass them to the shared rules, which answer
 * whether they changed anything. Sheet_NormalizeOEMDev runs the whole chain, with the caller's
 * buffer standing in for the live record while it lasts. Sheet_RematchWatermark ties a record's
 * watermark to a row of the display order in the sheet's work data, and compares both sides only
 * after the same font fallback.
 */
#include "sheet_rules.h"

#include "option_name_tables.h"
#include "page_helpers.h"
#include "printer_queries.h"
#include "settings_rules.h"
#include "system_locale.h"
#include "text_utilities.h"
#include "uiproc_tables.h"

#include <common/host/basic_conversions.h>

#include <platform/gdi.h>
#include <platform/text.h>

#include <cstring>
#include <span>
#include <string>

namespace {

// The stand-by context is known by its address in lParam. A null sheet answers false, so it goes
// on to the accessors like an ordinary sheet.
bool is_standby(SheetHandle sheet) {
  return sheet && reinterpret_cast<void*>(sheet->lParam) == &standby_context();
}

// Calls the four-argument overload of the shared rules; the one-argument overload below comes
// through here, so both entry points use the same model and defaults.
int reset_poster(const DocumentSheetContext* doc, OEMDEV* record) {
  return ResetPosterForSpoolMode(uiproc_model_info(), default_oemdev(), doc, record);
}

int reset_booklet(const DocumentSheetContext* doc, OEMDEV* record) {
  return ResetBookletForSpoolMode(uiproc_model_info(), default_oemdev(), doc, record);
}

int normalize_binding(OEMDEV* record) {
  const ModelInfo* model = uiproc_model_info();
  if (!record || !(model && model->fsBindingEdge)) return 0;
  return NormalizeBindingPosition(model, *record);
}

// The normalisers a whole record goes through, in their order: the layouts
// the spool set-up cannot print go first, as they change what the others see.
int normalize_all(SheetHandle sheet, OEMDEV* record) {
  const ModelInfo* model = uiproc_model_info();
  DocumentSheetContext* doc = is_standby(sheet) ? nullptr : sheet_document_context(sheet);
  // Joined with |= and not ||, so a change made by one normaliser does not stop the later ones
  // from running.
  int changed = 0;
  changed |= reset_poster(doc, record);
  changed |= reset_booklet(doc, record);
  changed |= normalize_binding(record);
  changed |= NormalizePageLayoutOrder(*record);
  changed |= NormalizeStaplePosition(model, *record);
  changed |= NormalizeBookletOrder(*record);
  changed |= NormalizeLayoutMode(model, *record);
  return changed;
}

// Puts the live record's bytes back when it goes out of scope.
class LiveRecordSwap {
 public:
  // The live bytes are saved in the initialiser list, before the body overwrites them with the
  // buffer.
  LiveRecordSwap(OEMDEV* live, const OEMDEV& buffer) : live_(live), saved_(*live) { *live_ = buffer; }
  ~LiveRecordSwap() { *live_ = saved_; }
  // A copy would restore the saved bytes a second time, over whatever was written to the live
  // record in between.
  LiveRecordSwap(const LiveRecordSwap&) = delete;
  LiveRecordSwap& operator=(const LiveRecordSwap&) = delete;

 private:
  OEMDEV* live_;
  OEMDEV saved_;
};

// Compares stored bytes, so a text field matches only when the bytes after its terminator match
// too. The colour is the exception: 0xFF800000 and 0x00800000 both mask to 0x800000 and count as
// equal.
bool same_watermark(const WMInfo& a, const WMInfo& b) {
  const auto eq = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  // A colour read from a ticket carries 0xFF above blue, the lists' own
  // colours may not: the byte names no other colour.
  constexpr uint32_t kRgb = 0x00FFFFFF;
  return eq(a.szKey, b.szKey) && eq(a.szWmkTitle, b.szWmkTitle) && eq(a.szWmkStr, b.szWmkStr) &&
         eq(a.szFontName, b.szFontName) && eq(a.nStyle, b.nStyle) && eq(a.wSize, b.wSize) &&
         (a.crColor.get() & kRgb) == (b.crColor.get() & kRgb) && eq(a.nAngle, b.nAngle) && eq(a.ptWmkPos, b.ptWmkPos) &&
         eq(a.ptStrPOS, b.ptStrPOS) && eq(a.wFrame, b.wFrame);
}

// The watermark an order row names, in the list its public flag picks.
const WMInfo* watermark_of_row(const PageWorkData& work, const WMOrder& row) {
  // List and count have to come from the same flag, as the count bounds the walk through the list.
  const bool shared = row.bPublic.get() != 0;
  const WMInfo* list = shared ? work.pPublicWmk : work.pPrivateWmk;
  const DWORD count = shared ? work.cPublicWmk : work.cPrivateWmk;
  if (!list) return nullptr;
  for (DWORD i = 0; i < count; ++i)
    if (IsSameWatermarkKey(&row, &list[i])) return &list[i];
  return nullptr;
}

}  // namespace

// Without a context or its parameter block the shared rule is given a null record.
int ResetPosterForSpoolMode(DocumentSheetContext* doc) {
  return reset_poster(doc, doc && doc->pOEMUIPSParam ? static_cast<OEMDEV*>(doc->pOEMUIPSParam->pOEMDM) : nullptr);
}

int ResetBookletForSpoolMode(DocumentSheetContext* doc) {
  return reset_booklet(doc, doc && doc->pOEMUIPSParam ? static_cast<OEMDEV*>(doc->pOEMUIPSParam->pOEMDM) : nullptr);
}

int Sheet_ResetPosterForSpoolMode(SheetHandle sheet) {
  if (is_standby(sheet)) return 0;
  return reset_poster(sheet_document_context(sheet), Sheet_GetOEMDev(sheet));
}

int Sheet_ResetBookletForSpoolMode(SheetHandle sheet) {
  if (is_standby(sheet)) return 0;
  return reset_booklet(sheet_document_context(sheet), Sheet_GetOEMDev(sheet));
}

int Sheet_NormalizeBinding(SheetHandle sheet) { return normalize_binding(Sheet_GetOEMDev(sheet)); }

int Sheet_NormalizeStaplePosition(SheetHandle sheet) {
  OEMDEV* record = Sheet_GetOEMDev(sheet);
  return record ? NormalizeStaplePosition(uiproc_model_info(), *record) : 0;
}

int Sheet_NormalizeOEMDev(SheetHandle sheet, OEMDEV* record) {
  if (!sheet || !record) return 0;
  OEMDEV* live = Sheet_GetOEMDev(sheet);
  int changed = 0;
  // The live record itself must not take the swap path: the destructor would put the old bytes
  // back over the normalised ones.
  if (live && live != record) {
    // The normalisers read the sheet's live record: the buffer stands in for
    // it while they run.
    LiveRecordSwap swap(live, *record);
    // The result has to be copied to the buffer inside this block, since the live record gets its
    // old bytes back at the closing brace.
    changed = normalize_all(sheet, live);
    *record = *live;
  } else {
    // A sheet without a live record (the stand-by context) normalises the
    // buffer itself.
    changed = normalize_all(sheet, record);
  }
  // Done after the swap has ended, so on both paths the mode lands in the caller's record.
  const HANDLE printer = Sheet_GetPrinter(sheet);
  if (printer && printer != INVALID_HANDLE_VALUE && IsMonoDriverPrinter(printer, u"")) record->nColorMode = 1;
  return changed;
}

void CheckWatermarkFont(WMInfo* watermark) {
  if (!watermark) return;
  const std::u16string face = platform::read_wide_field(watermark->szFontName);
  UniqueMemDC dc(CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr));
  LOGFONTW found{};
  if (dc.get() && FindFontByFace(dc.get(), face.c_str(), 0, &found)) return;
  // Clearing the whole field first terminates the shorter name and gives all replaced faces
  // identical bytes, which the byte comparison in same_watermark depends on.
  for (auto& c : watermark->szFontName) c.set(u'\0');
  constexpr std::u16string_view kFallback = u"Arial";
  for (size_t i = 0; i < kFallback.size(); ++i) watermark->szFontName[i].set(kFallback[i]);
}

void Sheet_RematchWatermark(SheetHandle sheet, OEMDEV* record) {
  const PageWorkData* work = Sheet_GetWorkData(sheet);
  if (!work || !record) return;
  const DWORD rows = work->pWmkOrder ? work->cWmkOrder : 0;
  if (record->bWmk) {
    // Work goes on in copies, so neither the record nor the sheet's lists change while rows are
    // only being compared.
    WMInfo own = record->WmkInfo;
    CheckWatermarkFont(&own);
    for (DWORD i = 0; i < rows; ++i) {
      const WMInfo* listed = watermark_of_row(*work, work->pWmkOrder[i]);
      if (!listed) continue;
      WMInfo candidate = *listed;
      // The listed watermark gets the same fallback as the record's own. Otherwise a record whose
      // missing face had become Arial would no longer match the list entry it came from.
      CheckWatermarkFont(&candidate);
      if (!same_watermark(own, candidate)) continue;
      // The position is the row in the display order, not the index in the shared or private list.
      record->wWmkListPos = static_cast<uint16_t>(i);
      record->WmkInfo = own;
      return;
    }
  }
  // Reached when the watermark is off or no row matches. A position past the end falls back to the
  // first row: 7 with 5 rows becomes 0. With no rows at all, 0 is still out of range and the next
  // line leaves the record as it was.
  const DWORD r = record->wWmkListPos.get() < rows ? record->wWmkListPos.get() : 0;
  if (r >= rows) return;
  const WMInfo* listed = watermark_of_row(*work, work->pWmkOrder[r]);
  if (!listed) return;
  record->wWmkListPos = static_cast<uint16_t>(r);
  // Here the listed watermark replaces the record's own contents, so the font check has to follow
  // the copy.
  record->WmkInfo = *listed;
  CheckWatermarkFont(&record->WmkInfo);
}

const NupOptionItem* GetNupOptionTable(SheetHandle sheet, void*) {
  if (!Sheet_GetWorkData(sheet)) return nullptr;
  // The stand-by context gets the newer table whatever the system class.
  if (is_standby(sheet) || GetOSVersionClass() != 0) return option_name::Nup.data();
  return option_name::NupOlderSystems.data();
}

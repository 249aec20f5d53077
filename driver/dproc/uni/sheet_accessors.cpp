#include "sheet_accessors.h"

#include "printer_queries.h"
#include "printer_values.h"
#include "system_locale.h"
#include "uiproc_tables.h"

#include <common/basic_conversions.h>

#include <platform/dialog.h>
#include <platform/window.h>

#include <cstring>

namespace {

StandbySheetContext g_standby{};
PROPSHEETPAGEW g_standby_page{};

enum class Kind { None, Standby, Document, Printer };

struct Resolved {
  Kind kind = Kind::None;
  SheetContext* context = nullptr;
};

Resolved resolve(SheetHandle sheet) {
  if (!sheet || !sheet->lParam) return {};
  if (reinterpret_cast<void*>(sheet->lParam) == &g_standby) return {Kind::Standby, nullptr};
  auto* context = reinterpret_cast<SheetContext*>(sheet->lParam);
  // Only a built context of a known kind has a layout to read.
  if (!context->byBuilt) return {};
  if (context->byKind == kSheetDocument) return {Kind::Document, context};
  if (context->byKind == kSheetPrinter) return {Kind::Printer, context};
  return {};
}

// The document context whose values a sheet shares: its own, or a printer
// sheet's linked one (null when the link is missing or not a document).
DocumentSheetContext* linked_document(const Resolved& r) {
  if (r.kind == Kind::Document) return &r.context->doc;
  if (r.kind != Kind::Printer) return nullptr;
  SheetContext* linked = r.context->prn.pDocContext;
  if (!linked || !linked->byBuilt || linked->byKind != kSheetDocument) return nullptr;
  return &linked->doc;
}

DWORD document_flags(const DocumentSheetContext* doc) {
  return doc && doc->pOEMUIPSParam ? doc->pOEMUIPSParam->dwFlags : 0;
}

}  // namespace

StandbySheetContext& standby_context() { return g_standby; }

SheetHandle Sheet_FromDialog(HWND dialog) {
  if (auto stored = reinterpret_cast<SheetHandle>(GetWindowLongPtrW(dialog, DWLP_USER))) return stored;
  g_standby_page = PROPSHEETPAGEW{};
  g_standby_page.lParam = reinterpret_cast<LPARAM>(&g_standby);
  return &g_standby_page;
}

DocumentSheetContext* sheet_document_context(SheetHandle sheet) { return linked_document(resolve(sheet)); }

OEMDEV* Sheet_GetOEMDev(SheetHandle sheet) {
  const Resolved r = resolve(sheet);
  if (r.kind == Kind::Printer) return &r.context->prn.OEMDev;
  if (r.kind == Kind::Document && r.context->doc.pOEMUIPSParam)
    return static_cast<OEMDEV*>(r.context->doc.pOEMUIPSParam->pOEMDM);
  return nullptr;
}

HANDLE Sheet_GetPrinter(SheetHandle sheet) {
  const Resolved r = resolve(sheet);
  switch (r.kind) {
    case Kind::Document: return r.context->doc.pOEMUIPSParam ? r.context->doc.pOEMUIPSParam->hPrinter : nullptr;
    case Kind::Printer: return r.context->prn.hPrinter;
    case Kind::Standby: return g_standby.hPrinter;
    case Kind::None: break;
  }
  return INVALID_HANDLE_VALUE;
}

DWORD Sheet_GetUIFlags(SheetHandle sheet) { return document_flags(linked_document(resolve(sheet))); }

bool Sheet_CanEditDocument(SheetHandle sheet) {
  const Resolved r = resolve(sheet);
  if (r.kind == Kind::Standby) return g_standby.wEditPermission != 0;
  return (document_flags(linked_document(r)) & DM_NOPERMISSION) == 0;
}

bool Sheet_CanEditPrinter(SheetHandle sheet) {
  const Resolved r = resolve(sheet);
  if (r.kind == Kind::Standby) return g_standby.wEditPermission != 0;
  return (document_flags(linked_document(r)) & 1) == 0;
}

bool Sheet_IsAppDocument(SheetHandle sheet) {
  const Resolved r = resolve(sheet);
  if (r.kind == Kind::Standby) return g_standby.wAppDocument <= 1;
  const DWORD flags = document_flags(linked_document(r));
  return (flags & DM_ADVANCED) != 0 || (flags & DM_USER_DEFAULT) == 0;
}

DEVMODEW* Sheet_GetPublicDM(SheetHandle sheet) {
  const Resolved r = resolve(sheet);
  if (r.kind == Kind::Standby) return g_standby.pPublicDM;
  const DocumentSheetContext* doc = linked_document(r);
  return doc && doc->pOEMCUIPParam ? doc->pOEMCUIPParam->pPublicDM : nullptr;
}

DWORD Sheet_IsChanged(SheetHandle sheet) {
  const Resolved r = resolve(sheet);
  if (r.kind == Kind::Document) return r.context->doc.dwChanged;
  if (r.kind == Kind::Printer) return r.context->prn.dwChanged;
  return 0;
}

PageWorkData* Sheet_GetWorkData(SheetHandle sheet) {
  const Resolved r = resolve(sheet);
  switch (r.kind) {
    case Kind::Document: return &r.context->doc.WorkData;
    case Kind::Printer: return &r.context->prn.WorkData;
    case Kind::Standby: return &g_standby.WorkData;
    case Kind::None: break;
  }
  return nullptr;
}

OEMDEV* Sheet_GetSavedOEMDev(SheetHandle sheet) {
  const Resolved r = resolve(sheet);
  if (r.kind == Kind::Standby) return &g_standby.SavedOEMDev;
  DocumentSheetContext* doc = linked_document(r);
  return doc ? &doc->SavedOEMDev : nullptr;
}

DevOption* Sheet_GetDevOption(SheetHandle sheet) {
  const Resolved r = resolve(sheet);
  if (r.kind == Kind::Document) return &r.context->doc.DevOpt;
  if (r.kind == Kind::Printer) return &r.context->prn.DevOpt;
  return nullptr;
}

OEMDEV* Sheet_GetDefaultOEMDev(SheetHandle sheet) {
  const Resolved r = resolve(sheet);
  if (r.kind == Kind::Standby) return &g_standby.DefaultOEMDev;
  if (r.kind == Kind::Printer) {
    DocumentSheetContext* doc = linked_document(r);
    return doc ? &doc->DefaultOEMDev : nullptr;
  }
  if (r.kind != Kind::Document) return nullptr;
  OEMDEV* buffer = &r.context->doc.DefaultOEMDev;
  HANDLE printer = Sheet_GetPrinter(sheet);
  if (printer && ReadDefaultOEMDEV(printer, buffer)) return buffer;
  ApplyLocalePaperDefaults(uiproc_model_info());
  std::memcpy(static_cast<void*>(buffer), &default_oemdev(), sizeof(OEMDEV));
  if (printer && IsMonoDriverPrinter(printer, u"")) ApplyMonoDefaults(buffer);
  return buffer;
}

void Sheet_UpdateDeviceAddress(void*, SheetHandle sheet) {
  PageWorkData* work = Sheet_GetWorkData(sheet);
  if (!work) return;
  GetDeviceAddress(Sheet_GetPrinter(sheet), Sheet_GetDevOption(sheet), work->szDeviceAddress);
}

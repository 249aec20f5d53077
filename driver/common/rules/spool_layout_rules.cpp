/*
 * Puts a record's poster or booklet layout back to the caller's default when the sheet's printer
 * cannot take it. Both resets share one test, which blocks when the advanced printing features are
 * off or the queue is raw-only, and both do nothing without a sheet or a record. They return 1
 * only when they wrote the record, and they leave its checksum as it was.
 */
#include <common/rules/spool_layout_rules.h>

#include <common/tables/model_info.h>
#include <common/host/printer_port_status.h>
#include <common/host/system_version.h>

#include <platform/devmode.h>
#include <platform/print_oem.h>

#include <span>

namespace {

bool is_poster(BYTE nup) { return nup >= 7 && nup <= 9; }

HANDLE document_printer(const DocumentSheetContext* doc) {
  return doc && doc->pOEMUIPSParam ? doc->pOEMUIPSParam->hPrinter : nullptr;
}

// Whether the spooler can hand the driver's own layouts to it: a raw-only
// queue or advanced features turned off leave the job to the host.
bool spool_mode_blocks_layouts(const DocumentSheetContext* doc) {
  return !IsAdvPrintFeaturesOn(doc) || IsRawOnlyPrinter(document_printer(doc));
}

}  // namespace

bool IsAdvPrintFeaturesOn(const DocumentSheetContext* doc) {
  const int version = GetOSVersionClass();
  if (version == 0 || version == -1) return true;
  if (!doc || !doc->pOEMCUIPParam || !doc->pOEMCUIPParam->pDrvOptItems) return true;
  const std::span<const OPTITEM> items(doc->pOEMCUIPParam->pDrvOptItems, doc->pOEMCUIPParam->cDrvOptItems);
  // pName carries a resource id here, not a string, so it is compared as a number and must not be
  // dereferenced.
  for (const OPTITEM& item : items)
    if (reinterpret_cast<ULONG_PTR>(item.pName) == kCoreAdvPrintItemName) return item.Sel != 1;
  return true;
}

int ResetPosterForSpoolMode(const ModelInfo* model, const OEMDEV& defaults, const DocumentSheetContext* doc,
                            OEMDEV* record) {
  if (!doc || !record || !is_poster(record->nNup)) return 0;
  // A null model counts as one without posters: nNup 8 then goes back to the default whatever the
  // queue can do.
  if (model && model->fsPoster && !spool_mode_blocks_layouts(doc)) return 0;
  record->nNup = defaults.nNup;
  return 1;
}

int ResetBookletForSpoolMode(const ModelInfo* model, const OEMDEV& defaults, const DocumentSheetContext* doc,
                             OEMDEV* record) {
  // Unlike the poster rule, a model without these booklets, or no model, leaves the record alone.
  if (!doc || !record || !(model && model->fsBookletPrint)) return 0;
  if (record->nDuplex != 3 && record->nDuplex != 4) return 0;
  if (!spool_mode_blocks_layouts(doc)) return 0;
  record->nDuplex = defaults.nDuplex;
  DEVMODEW* dm = doc->pOEMCUIPParam ? doc->pOEMCUIPParam->pPublicDM : nullptr;
  // Any default other than 1 changes the record alone and leaves dmDuplex as it is.
  if (record->nDuplex == 1 && dm) dm->dmDuplex = DMDUP_SIMPLEX;
  return 1;
}

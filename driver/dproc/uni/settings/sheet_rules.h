// The settings rules run on a sheet: the normalisers on the sheet's live
// record, the resets of poster and booklet layouts that the printer's spool
// set-up cannot print, the whole-record normaliser the favourites use, the
// watermark re-match and the N-up choices to offer.
#pragma once

#include "option_name_row.h"
#include "uiproc_sheet.h"

#include <common/records/oemdev_record.h>
#include <common/rules/spool_layout_rules.h>  // IsAdvPrintFeaturesOn, the resets on any record

// On a document context's own record, with uiproc's model and defaults.
int ResetPosterForSpoolMode(DocumentSheetContext* doc);
int ResetBookletForSpoolMode(DocumentSheetContext* doc);

// On the sheet's live record; 0 for the stand-by context or no sheet.
int Sheet_ResetPosterForSpoolMode(SheetHandle sheet);
int Sheet_ResetBookletForSpoolMode(SheetHandle sheet);
int Sheet_NormalizeBinding(SheetHandle sheet);
int Sheet_NormalizeStaplePosition(SheetHandle sheet);

// Normalises record (any buffer, the live record among them) through the
// sheet; non-zero when anything changed. The sheet's live record is the same
// afterwards on every path.
int Sheet_NormalizeOEMDev(SheetHandle sheet, OEMDEV* record);

// An installed face stays; any other (or no display to ask) becomes "Arial".
void CheckWatermarkFont(WMInfo* watermark);
// Points the record's watermark at the display-order row that holds the same
// watermark, else at its current row (or the first).
void Sheet_RematchWatermark(SheetHandle sheet, OEMDEV* record);

// The N-up choices: null without a sheet; the older systems' table only on
// the oldest system class.
const NupOptionItem* GetNupOptionTable(SheetHandle sheet, void* reserved);

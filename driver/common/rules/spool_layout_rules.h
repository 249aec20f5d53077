// The driver's own layouts that the spooler cannot lay out for a printer:
// posters and the booklets the driver imposes need the spooler to hand the
// pages to the driver, which a raw-only queue or the host's advanced
// printing features switched off prevent. uiproc's pages and the UI plug-in's
// apply share these rules; each passes its own model tables and default
// record.
#pragma once

#include <common/records/oemdev_record.h>
#include <common/records/sheet_context.h>

struct ModelInfo;

// The resource id that names the host's advanced-printing-features item.
constexpr ULONG_PTR kCoreAdvPrintItemName = 419;

// The advanced printing features are on: unless the host's item says "off"
// (selection 1); always on where the system has no such item.
bool IsAdvPrintFeaturesOn(const DocumentSheetContext* doc);

// Puts a poster N-up of record back to the default record's N-up when the
// model has no posters or the document sheet's printer cannot take them; 1
// when it did.
int ResetPosterForSpoolMode(const ModelInfo* model, const OEMDEV& defaults, const DocumentSheetContext* doc,
                            OEMDEV* record);
// Puts a booklet the driver imposes back to the default record's duplex when
// the document sheet's printer cannot take it; a simplex default also makes
// the sheet's public DEVMODE simplex. 1 when it did.
int ResetBookletForSpoolMode(const ModelInfo* model, const OEMDEV& defaults, const DocumentSheetContext* doc,
                             OEMDEV* record);

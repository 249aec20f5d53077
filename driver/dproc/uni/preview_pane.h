// The preview control of the document and printer pages: the printer view
// (devproc's picture from a PrnViewInfo built here), the quality sample or
// the paper picture, the sunken frame round it.
#pragma once

#include "sheet_accessors.h"

#include <common/records/oemdev_record.h>
#include <common/records/sheet_context.h>
#include <common/tables/model_info.h>
#include <common/tables/prn_view_info.h>

#include <platform/types.h>

// Fills info (133 bytes) for the printer view: show_path 1 on document
// pages (tray keyword and the bin, folding and trim flags, overrides first),
// 0 on the printer pages (only the two pointers). Nothing without a DevOption.
void BuildPrnViewInfo(BYTE show_path, SheetHandle sheet, PrnViewInfo* info);
// The same on a given record, overrides, model and tables.
void FillPrnViewInfo(BYTE show_path, const OEMDEV& record, const PreviewOverrides& overrides, const ModelInfo* model,
                     const DevOptFeature* features, const DevOption* devoption, PrnViewInfo* info);

// The sunken frame round a preview: shadow on the top and left, light on the
// bottom and right, 4 pixels wide.
void DrawPreviewFrame(HDC dc, const RECT* rect);

// The Layout page's detail dialogs for combined pages: the style dialog
// (pages per sheet, their order, border lines, the poster's paste border)
// and the booklet dialog (the side the booklet opens on, its border line).
#pragma once

#include <common/records/oemdev_record.h>
#include <common/tables/model_info.h>

#include <platform/types.h>

INT_PTR NupStyleDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR BookletStyleDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The cells the dialogs draw their rows with: the pages-per-sheet strip
// (6050/6051) for an N-up value, grids_listed when the model offers the
// poster layouts; the page-order strip (5191/5190) for a page order, -1 for
// none drawn; the border strip (1008/1007) for a border kind.
int NupRowCell(const OEMDEV& record, int value, bool grids_listed);
int PageOrderCell(const OEMDEV& record, int value);
int BorderKindCell(const OEMDEV& record, const ModelInfo& model, int value);

// List view 1844: each input tray of the model with the paper and media the
// printer reports for it, drawn by its owner; and which media items the media
// type dialogs show.
#pragma once

#include <common/ui/sheet_accessors.h>

#include <platform/controls.h>
#include <platform/types.h>

#include <string_view>


// With redrawing suspended: the header's buttons off, the present columns
// (Tray, Size, Orientation, Type, then Weight, Color and Hole as the model
// has them), no rows, the orientation icons as the list's small images.
void SetupTrayMediaColumns(HWND dialog);
// Refills the rows of list list_id, keeping the scroll position, and stamps
// the n-th listed tray's keyword and id into the sheet's tray slot n. The
// number of cells per row (4 to 7); 0 when the model lists no tray. Without
// the list nothing is written.
int FillTrayMediaListView(HWND dialog, SheetHandle sheet, int list_id);
// One row of list 1844 (its sheet is the dialog's DWLP_USER) in columns
// cells; the selection is not highlighted.
void DrawTrayMediaRow(HWND dialog, const DRAWITEMSTRUCT* item, int columns);
// Whether the media type dialogs show the item of that keyword.
BOOL IsMediaListItemShown(std::string_view keyword);

// Frees the list's images (at detach).
void ReleaseTrayMediaImages();

// The columns list 1844 has for the loaded model (4 to 7).
int TrayMediaColumnCount();

// The model's texts put onto a dialog's controls from a DispStringItem table:
// the common table (ui_text::Property_0) first, then the page's or dialog's
// own, so that a dialog's own row wins for a control both list.
#pragma once

#include <common/tables/disp_string_table.h>

#include <platform/types.h>

// In a namespace of their own: uiproc.so exports these names with C linkage.
namespace ui_dialogs {

// For each row up to the first whose first control id is 0, and each of its
// ids up to a 0 (at most 15, -1 skipped): when the row has a text, row 0
// sets the dialog's caption and every other row its control's text (a
// missing control is passed over). Always 1.
int ReplaceDlgDispString(HWND dialog, const DispStringItem* table);
// The same walk for the common table: its rows 1 to 5 are the preview
// button's other captions and are skipped, and row 0 sets its controls like
// any other row. Always 1.
int ReplaceDlgDispStringCmn(HWND dialog, const DispStringItem* table);

}  // namespace ui_dialogs

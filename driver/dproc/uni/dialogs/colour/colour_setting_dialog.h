// The colour settings dialog the Quality page opens: devproc's hook fills
// and ends it; the profile management and download manager buttons are
// uiproc's.
#pragma once

#include "uiproc_sheet.h"

#include <platform/messages.h>
#include <platform/types.h>

// The colour settings dialog of the model's kind (its stand-by form for a
// dialog without a sheet) from dialogres, on sheet.
INT_PTR ShowColorSettingDlg(HWND parent, SheetHandle sheet);
int color_setting_template(int dialog_kind, bool standby);
// Hands every message to devproc's dialog hook with the dialog's template id
// (its window id), which fills and ends the dialog; the Manage Profiles and
// Download Manager buttons are this procedure's own. Without the hook it
// keeps the sheet and a copy of its record, answers help from the built-in
// table, and OK, Cancel (the copy put back) and close end it.
INT_PTR ColorSettingDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Sent to the colour setting dialog after the profile lists changed: the
// hook refills its profile choices from the sheet's cached lists.
inline constexpr UINT kRefreshProfileChoices = WM_USER + 100;

// The common pre-handler every page and settings dialog passes each message
// through first: the extended keyboard interface of drop-down combo boxes,
// a list closed without a choice keeping the old selection, and beside the
// highlighted entry of an open list the reasons the constraint engine gave
// why that option is prohibited; and no field (an edit, or an editable
// combo box) keeps a character XML cannot carry. Apart from it, the
// subclass procedure of combo boxes whose entries may be wider than their list.
#pragma once

#include "uiproc_sheet.h"

#include <platform/types.h>

#include <cstdint>
#include <vector>

// The sheet's subclassed combo boxes, by control id, with the window
// procedure each had before.
struct ComboSubclassEntry {
  int32_t nCtrlId;  // -1 ends the list
  WNDPROC pfnPrevProc;
};
struct ComboSubclassList {
  int32_t nCount = 0;
  std::vector<ComboSubclassEntry> entries;  // nCount entries, then the end entry
};

// Called first for every message of a page or dialog; the caller goes on
// with its own handling whatever it does.
void CmnDlgPreProc(HWND dialog, UINT msg, WPARAM wparam, LPARAM lparam);
// The WM_COMMAND part that keeps a combo box's selection.
void KeepComboSelection(HWND dialog, WPARAM wparam, LPARAM lparam);
// Every 100 ms while a list is open: the prohibition reasons of the
// highlighted entry beside it, or no tooltip.
void HoverTipTimerProc(HWND dialog);

// The dialog's hover tooltip while it exists (tests and snapshots look at it).
HWND hover_tip_window(HWND dialog);

// Subclasses combo box control of dialog with ComboSubclassProc and enters
// its previous procedure in the sheet's list; false when the dialog has no
// such control or the sheet no work area.
bool SubclassComboForClipTip(SheetHandle sheet, HWND dialog, int control);
LRESULT ComboSubclassProc(HWND combo, UINT msg, WPARAM wparam, LPARAM lparam);
// When the subclassing dialog closes: every listed control that still exists
// gets its procedure back, the clipped-text tooltip goes and the list is
// freed.
void RestoreSubclassedCtrls(SheetHandle sheet, HWND dialog);

// The watermark dialog (template 111), opened by the Stamp/Composition page:
// the sheet's shared and private watermarks in the user's order, the
// selected one edited in the live settings record with a preview. OK
// rebuilds the sheet's three watermark lists from the dialog's list; Cancel
// puts the whole record back.
#pragma once

#include "uiproc_sheet.h"
#include "watermark_list_item.h"

#include <platform/types.h>
#include <platform/window.h>

// The private message that runs the selection change of list 1681.
inline constexpr UINT kWatermarkSelChange = WM_USER + 512;

INT_PTR CALLBACK WatermarkDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The parts of the dialog its tests and other dialogs name.
// One entry per order row of the sheet, its item the row's flag and the
// record of the list it names (zeros when none matches).
void FillWatermarkList(HWND dialog, SheetHandle sheet);
// Loads the entry at wWmkListPos (0 when past the end) into WmkInfo.
void SelectWatermarkItem(HWND dialog, SheetHandle sheet);
// The name edit's text: not empty, no other entry's title; into WmkInfo.
bool CheckWatermarkName(HWND dialog, SheetHandle sheet);
// Every control into WmkInfo and the selected entry's flag, in order; the
// first failure is reported and gets the focus.
bool ReadWatermarkCtrls(HWND dialog, SheetHandle sheet);
// Stores the edited entry and loads the list's selection; false (nothing
// loaded) when the edited entry does not pass.
bool CommitWatermarkSelection(HWND dialog, SheetHandle sheet);
void UpdateWatermarkCtrlStates(HWND dialog, SheetHandle sheet);

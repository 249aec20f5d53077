// The device overlay dialogs: the overlays registered on the printer chosen
// for the front and the back of the sheet (template 3108: number, colour,
// density, placement, same-as-front, pages), and the list of the printer's
// overlays the user sorts and picks from (template 3141), whose order the
// user's key keeps ("Order" below "DevOvlDevFile").
#pragma once

#include "uiproc_sheet.h"

#include <platform/types.h>
#include <platform/window.h>

#include <span>
#include <string>
#include <string_view>

constexpr int kDevOvlInfoTemplate = 3108;
constexpr int kDevOvlFileTemplate = 3141;
inline constexpr size_t kDevOvlOrderCount = 100;

// The user's stored order of the overlay numbers into order: TRUE when
// "Order" holds exactly 100 numbers, each of 1 to 100 once; otherwise order
// is 1 to 100 and the answer FALSE. The key is opened for reading only.
BOOL ReadDevOvlOrder(SheetHandle sheet, std::span<DWORD, kDevOvlOrderCount> order);
// Writes order as "Order" (the key made when missing); FALSE when it could
// not be written.
BOOL WriteDevOvlOrder(SheetHandle sheet, std::span<const DWORD, kDevOvlOrderCount> order);

// The display text of a "Dlg_DevOverlayInfo" keyword; empty when none.
std::u16string GetDevOvlInfoText(std::string_view keyword);

INT_PTR DevOvlInfoDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR DevOvlFileDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

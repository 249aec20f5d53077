// The Settings page of the printer sheet (page and template 107): the
// printer-wide switches of the sheet's DevOption, and the button of the
// custom paper dialog.
#pragma once

#include <platform/types.h>

constexpr int kPrinterSettingsPage = 107;

// The page procedure uiproc exports as Prc_PrnSettingsProc.
INT_PTR PrinterSettingsPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

// The Stamp/Composition page (Prc_DocWOProc, page id 104 on template 190):
// the watermark and its list, copy protection, date/time and page-number
// stamps, the device's header/footer setting or the numbering.
#pragma once

#include "page_spine.h"
#include "sheet_accessors.h"

#include <platform/types.h>
#include <platform/window.h>

INT_PTR StampPageProc(HWND page, UINT msg, WPARAM wparam, LPARAM lparam);
const PageSpec& stamp_page_spec();

// What the watermark dialog reads of the page that opens it; set at each
// initialisation of the page (one sheet uses them at a time).
struct WatermarkDialogFacts {
  bool bPrinterAdmin = false;    // the user administers the printer
  int32_t nBuiltinCount = 0;     // built-in watermarks before the first untitled one
  bool bAppDocument = false;     // the sheet edits an application's document
  bool bConnection = false;      // the printer is a connection to another host's
};
WatermarkDialogFacts& watermark_dialog_facts();

// Asks the device for its header/footer settings into the sheet's buffer
// (made on first use) and, on success, marks the buffer loaded and shows the
// device's names on the setting rows. A failure changes nothing.
BOOL FetchDevHeaderFooter(HWND page, SheetHandle sheet, DWORD* needed, BOOL* shown);

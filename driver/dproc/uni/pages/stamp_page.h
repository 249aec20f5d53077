// The Stamp/Composition page (Prc_DocWOProc, page id 104 on template 190):
// the watermark and its list, copy protection, date/time and page-number
// stamps, the device's header/footer setting or the numbering.
#pragma once

#include "page_spine.h"
#include "page_state.h"
#include "uiproc_sheet.h"

#include <platform/types.h>
#include <platform/window.h>

INT_PTR StampPageProc(HWND page, UINT msg, WPARAM wparam, LPARAM lparam);
const PageSpec& stamp_page_spec();

// What the watermark dialog reads of the sheet's Stamp page (set at each
// initialisation of the page; defaults before it opened).
WatermarkDialogFacts watermark_dialog_facts(SheetHandle sheet);

// Asks the device for its header/footer settings into the sheet's buffer
// (made on first use) and, on success, marks the buffer loaded and shows the
// device's names on the setting rows. A failure changes nothing.
BOOL FetchDevHeaderFooter(HWND page, SheetHandle sheet, DWORD* needed, BOOL* shown);

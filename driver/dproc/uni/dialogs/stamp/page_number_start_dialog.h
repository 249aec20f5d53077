// The page-number start dialog (template 2551): the number format, the
// chapter number and the start number of the page-number stamp, opened from
// the date/time/page edit dialog's 2550 on models that number pages with a
// chapter. Parameter: the sheet handle.
#pragma once

#include "stamp_number_edit.h"

#include <platform/types.h>

constexpr int kPageNumStartTemplate = 2551;

INT_PTR PageNumStartNumDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

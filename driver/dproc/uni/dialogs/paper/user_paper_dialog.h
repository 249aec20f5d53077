// The user-defined paper size dialog of the Basic page: width, length and
// their unit of the document or the output paper, as the sheet's work flags
// choose.
#pragma once

#include <platform/types.h>

INT_PTR UserPaperDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

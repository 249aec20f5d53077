// The Layout page's TAB image shift dialog (template 2322): the width of
// the tab area.
#pragma once

#include <platform/types.h>

INT_PTR TabImageShiftDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

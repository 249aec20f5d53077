// The Finishing page's perfect binding dialog: how the cover is printed, its
// tray, duplex and trimming, and the spine width; and the Layout page's TAB
// image shift dialog: the width of the tab area.
#pragma once

#include <platform/types.h>

INT_PTR PerfectBindingDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR TabImageShiftDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

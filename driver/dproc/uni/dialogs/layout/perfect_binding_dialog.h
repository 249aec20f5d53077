// The Finishing page's perfect binding dialog: how the cover is printed, its
// tray, duplex and trimming, and the spine width.
#pragma once

#include <platform/types.h>

INT_PTR PerfectBindingDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

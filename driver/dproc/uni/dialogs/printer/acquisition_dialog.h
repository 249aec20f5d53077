// The Acquisition Setting dialog 154 of the device option page: whether the
// page asks the device by itself, and which device (the printer's port or a
// given address or name). Parameter: the page's sheet handle.
#pragma once

#include <platform/types.h>

constexpr int kAcquisitionTemplate = 154;

INT_PTR AcquisitionDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

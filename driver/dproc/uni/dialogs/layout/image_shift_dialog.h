// The image shift dialog of the Layout page: a signed horizontal and
// vertical shift of the printed image for the front and the back side, in
// tenths of a millimetre or hundredths of an inch.
#pragma once

#include <platform/types.h>

INT_PTR ImgShiftDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

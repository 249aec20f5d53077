// Where a control sits, in the coordinates the hint panel and the balloons
// are placed in.
#pragma once

#include <platform/rect.h>
#include <platform/types.h>

// The control's window rectangle in the dialog's client coordinates; false,
// out untouched, when the dialog has no such control.
bool GetCtrlClientRect(HWND dialog, int control, RECT* out);
// The control's client rectangle in its parent's client coordinates.
bool GetCtrlRectInParent(HWND control, RECT* out);
// Both corners from screen to the window's client coordinates.
void ScreenRectToClient(HWND window, RECT* rect);

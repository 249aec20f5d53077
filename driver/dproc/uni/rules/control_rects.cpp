/*
 * Turns control rectangles into the coordinates of a dialog or parent window. The first function
 * takes the whole window, borders included, by way of the screen; the second maps the client area
 * straight to the parent. Both write the caller's rectangle only on success.
 */
#include "control_rects.h"

#include <platform/dialog.h>
#include <platform/window.h>

bool GetCtrlClientRect(HWND dialog, int control, RECT* out) {
  HWND window = GetDlgItem(dialog, control);
  RECT rect{};
  if (!window || !out || !GetWindowRect(window, &rect)) return false;
  ScreenRectToClient(dialog, &rect);
  *out = rect;
  return true;
}

bool GetCtrlRectInParent(HWND control, RECT* out) {
  RECT rect{};
  if (!control || !out || !GetClientRect(control, &rect)) return false;
  MapWindowPoints(control, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  *out = rect;
  return true;
}

void ScreenRectToClient(HWND window, RECT* rect) {
  if (!rect) return;
  POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
  ScreenToClient(window, &corners[0]);
  ScreenToClient(window, &corners[1]);
  *rect = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// Where a dialog's controls stand, measured by the tests themselves.
#pragma once

#include <platform/dialog.h>
#include <platform/window.h>

// The control's window rectangle in its dialog's client coordinates.
inline RECT place(HWND dialog, int control) {
  RECT r{};
  GetWindowRect(GetDlgItem(dialog, control), &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}
inline bool same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

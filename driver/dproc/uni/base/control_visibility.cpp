#include "control_visibility.h"

#include <platform/dialog.h>
#include <platform/messages.h>
#include <platform/window.h>

void SetFocusDlgItem(HWND dialog, int control) {
  HWND item = GetDlgItem(dialog, control);
  if (item && GetFocus() != item) SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item), TRUE);
}

void ShowEnableWindow(HWND window, BOOL show) {
  if (!window) return;
  ShowWindow(window, show ? SW_SHOW : SW_HIDE);
  EnableWindow(window, show ? TRUE : FALSE);
}

void ShowDlgItem(HWND dialog, int control, BOOL show) { ShowEnableWindow(GetDlgItem(dialog, control), show); }

void EnableDlgItem(HWND dialog, int control, bool enable) {
  if (HWND w = GetDlgItem(dialog, control)) EnableWindow(w, enable ? TRUE : FALSE);
}

void EnableDlgItemIfVisible(HWND dialog, int control, bool enable) {
  EnableWindowIfVisible(GetDlgItem(dialog, control), enable ? TRUE : FALSE);
}

void EnableWindowIfVisible(HWND window, BOOL enable) {
  if (!window) return;
  // The window's own style, not IsWindowVisible: a page fills its controls
  // while it is hidden itself, and they must not all end up disabled.
  const bool visible = (static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & WS_VISIBLE) != 0;
  EnableWindow(window, enable && visible ? TRUE : FALSE);
}

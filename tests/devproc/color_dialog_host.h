// The colour opener of the user-interface library as the tests stand it in:
// a dialog procedure that offers every message to devproc's hook first, with
// the template id the test names.
#pragma once

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/types.h>

namespace devproc_test {

using HookFn = INT_PTR (*)(UINT, HWND, UINT, WPARAM, LPARAM, BOOL*);
inline HookFn g_hook = nullptr;
inline UINT g_template = 2505;

inline INT_PTR host_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  BOOL handled = FALSE;
  const INT_PTR result = g_hook(g_template, dialog, message, wparam, lparam, &handled);
  return handled ? result : FALSE;
}

// The item data of the combo's selection; all bits set without one.
inline ULONG_PTR data_of(HWND dialog, int combo) {
  const LRESULT at = SendDlgItemMessageW(dialog, combo, CB_GETCURSEL, 0, 0);
  return at < 0 ? ~ULONG_PTR{0} : static_cast<ULONG_PTR>(SendDlgItemMessageW(dialog, combo, CB_GETITEMDATA, at, 0));
}

}  // namespace devproc_test

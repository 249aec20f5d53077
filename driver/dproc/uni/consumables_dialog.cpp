#include "consumables_dialog.h"

#include <platform/dialog.h>
#include <platform/messages.h>

// Not built yet: the dialog closes as cancelled.
INT_PTR ConsumablesDlgProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

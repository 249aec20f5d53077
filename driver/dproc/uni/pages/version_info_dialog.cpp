/*
 * Runs the modal version dialog: the device hook sees each message first, then the dialog fills
 * its texts once at initialisation and leaves painting and help to the functions it shares with
 * the Version page.
 */
#include "version_info_dialog.h"

#include "control_ids.h"
#include "devproc_binding.h"
#include "dialog_texts.h"
#include "ui_text_tables.h"
#include "version_pages.h"

#include <platform/dialog.h>
#include <platform/help.h>
#include <platform/messages.h>

namespace {

constexpr PageHelpPair kDialogHelp[] = {
    {2265, 9110}, {1224, -1}, {1225, -1}, {1226, -1}, {1170, -1}, {1171, -1}, {1172, -1}, {1174, -1}, {0, 0},
};

}  // namespace

INT_PTR CALLBACK VersionInfoDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  // When the hook takes a message, its result is returned at once and nothing below runs,
  // initialisation included.
  if (INT_PTR result = 0; OfferToDeviceHook(186, dialog, message, wparam, lparam, &result)) return result;
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lparam);
      ui_dialogs::ReplaceDlgDispString(dialog, ui_text::Dlg_VersionInfo.data());
      // The same table has just relabelled the dialog. Passing true leaves out a version line
      // whose label has no text.
      FillVersionTexts(dialog, reinterpret_cast<SheetHandle>(lparam), ui_text::Dlg_VersionInfo.data(), true);
      return TRUE;
    }
    case WM_PAINT: PaintVersionTexts(dialog); return 1;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK:
        // Both buttons end with IDOK; only a cancel gives the caller IDCANCEL.
        case IDC_VERSION_CLOSE: EndDialog(dialog, IDOK); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
      }
    case WM_HELP: {
      const auto* info = reinterpret_cast<const HELPINFO*>(lparam);
      ShowVersionHelp(info ? static_cast<HWND>(info->hItemHandle) : nullptr, HELP_WM_HELP, kDialogHelp);
      return TRUE;
    }
    case WM_CONTEXTMENU: ShowVersionHelp(reinterpret_cast<HWND>(wparam), HELP_CONTEXTMENU, kDialogHelp); return TRUE;
    default: return FALSE;
  }
}

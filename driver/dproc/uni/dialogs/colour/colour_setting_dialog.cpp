/*
 * Runs the colour settings dialog by offering its messages to devproc's hook first and handling
 * what the hook leaves. The sheet arrives as the parameter of WM_INITDIALOG, is kept in DWLP_USER
 * and is read from there by the helpers. Two buttons are served here whether or not a hook exists;
 * the other messages reach without_hook only when devproc has no dialog procedure.
 */
#include "colour_setting_dialog.h"

#include "devproc_binding.h"
#include "dl_manager.h"
#include "dlg_preproc.h"
#include "modal_dialogs.h"
#include "profile_manage_dialog.h"
#include "resource_libraries.h"
#include "settings_dialog.h"
#include "uiproc_sheet.h"

#include <common/ui/color_setting_help.h>
#include <common/ui/driver_help.h>

#include <platform/dialog.h>
#include <platform/messages.h>
#include <platform/window.h>

#include <cstring>

namespace {

// Gives the right sheet only once WM_INITDIALOG has stored it.
SheetHandle sheet_of(HWND dialog) { return reinterpret_cast<SheetHandle>(GetWindowLongPtrW(dialog, DWLP_USER)); }

void manage_profiles(HWND dialog) {
  // The nested dialog gets the same sheet as its parameter. The choices are refreshed only after
  // OK, since they need no refill when it ends otherwise.
  const INT_PTR result = ui_dialogs::MyDialogBox(dialogres_module(), dialog, kManageProfileTemplate,
                                                 &ManageProfileDlgProc, GetWindowLongPtrW(dialog, DWLP_USER));
  if (result == IDOK) SendMessageW(dialog, kRefreshProfileChoices, 0, 0);
}

void launch_download_manager(HWND dialog) {
  std::u16string refused;
  if (!LaunchDLManager(&refused)) ShowDLManagerNotStarted(dialog, refused);
}

// Nothing but this procedure runs the dialog without devproc: it keeps the
// sheet and the record's copy that Cancel puts back.
INT_PTR without_hook(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto sheet = reinterpret_cast<SheetHandle>(lparam);
      OEMDEV* live = Sheet_GetOEMDev(sheet);
      OEMDEV* saved = Sheet_GetSavedOEMDev(sheet);
      // Taken before the user can change the live record, as this is the state Cancel returns to.
      if (live && saved) std::memcpy(static_cast<void*>(saved), live, sizeof(OEMDEV));
      return TRUE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU: {
      const auto table = color_help::help_table_of(dialog);
      return ShowDialogHelp(message, wparam, lparam, table.data()) ? TRUE : FALSE;
    }
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK: EndDialog(dialog, IDOK); return TRUE;
        case IDCANCEL: settings_dialog::Cancel(dialog, sheet_of(dialog)); return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: settings_dialog::Cancel(dialog, sheet_of(dialog)); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

INT_PTR ColorSettingDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  // The hook keeps the sheet here too; whoever runs the dialog, the buttons
  // below find it.
  if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, DWLP_USER, lparam);
  CmnDlgPreProc(dialog, message, wparam, lparam);
  const auto template_id = static_cast<UINT>(GetWindowLongPtrW(dialog, GWLP_ID));
  const bool hooked = devproc_calls().DDProc_DlgProc != nullptr;
  // A message the hook takes ends here with the hook's own result, so it can also claim the two
  // buttons below.
  if (INT_PTR result = 0; OfferToDeviceHook(template_id, dialog, message, wparam, lparam, &result)) return result;
  if (message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED) {
    switch (LOWORD(wparam)) {
      case color_help::kManageProfilesButton: manage_profiles(dialog); return TRUE;
      case color_help::kDownloadManagerButton: launch_download_manager(dialog); return TRUE;
      default: break;
    }
  }
  return hooked ? FALSE : without_hook(dialog, message, wparam, lparam);
}

// Stand-by forms may be shared: kinds 1 and 3 both give 123, but 122 and 128 otherwise. An
// unlisted kind falls to 124 or 125.
int color_setting_template(int dialog_kind, bool standby) {
  switch (dialog_kind) {
    case 1: return standby ? 123 : 122;
    case 3: return standby ? 123 : 128;
    case 4: return standby ? 2506 : 2505;
    case 5: return standby ? 2508 : 2507;
    case 6: return standby ? 2530 : 2529;
    case 7: return standby ? 2590 : 2589;
    default: return standby ? 125 : 124;
  }
}

INT_PTR ShowColorSettingDlg(HWND parent, SheetHandle sheet) {
  const ModelInfo* model = uiproc_model_info();
  // Without model data the kind is 0, which selects the default templates.
  const int kind = model ? model->fsDlg_ColorSetting : 0;
  return ui_dialogs::MyDialogBox(dialogres_module(), parent, color_setting_template(kind, Sheet_IsStandby(sheet)),
                     &ColorSettingDlgProc, reinterpret_cast<LPARAM>(sheet));
}

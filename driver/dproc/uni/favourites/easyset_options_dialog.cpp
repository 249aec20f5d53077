// The recall options dialog (template 170): which of the eight recall items
// a favourite restores beyond its settings.
#include "easyset_dialogs.h"

#include "control_ids.h"
#include "control_visibility.h"
#include "dialog_dispatch.h"
#include "dialog_texts.h"
#include "printer_queries.h"
#include "settings_dialog.h"
#include "ui_text_tables.h"
#include "ui_utilities.h"
#include "uiproc_tables.h"

#include <common/tables/model_info.h>
#include <common/ui/driver_help.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/window.h>

#include <array>
#include <memory>

namespace {

constexpr HelpIdPair kOptionsHelp[] = {
    {IDC_EASY_OPT_GROUP, 9850},         {IDC_EASY_OPT_FIRST, 9860},         {IDC_EASY_OPT_FIRST + 1, 9870},
    {IDC_EASY_OPT_PAPER_TYPE_LIST, 9880}, {IDC_EASY_OPT_OVERLAY_LIST, 9890},   {IDC_EASY_OPT_PER_PAGE_LIST, 9900},
    {IDC_EASY_OPT_WATERMARKS, 9910},    {IDC_EASY_OPT_SHARED_WATERMARKS, 9920}, {IDC_EASY_OPT_COLOR_PROFILE, 9921},
    {IDC_EASY_OPT_SELECT_ALL, 9923},     {IDC_DEFAULT, 9510},       {0, 0},
};
constexpr DWORD kOptionsHelpButton = 9845;
// The boxes of bytes 0 to 6: check box IDC_EASY_OPT_FIRST + k stands for byte
// k of the recall selection, IDC_EASY_OPT_COLOR_PROFILE for byte 7.
constexpr int kBoxes = IDC_EASY_OPT_SHARED_WATERMARKS - IDC_EASY_OPT_FIRST + 1;
constexpr BYTE kAllRecalled[kRestoreItems] = {1, 1, 1, 1, 1, 1, 1, 1};

// The dialog changes no record: it edits a favourite's recall selection,
// which only OK writes. It takes no copy of the sheet's record either, since
// the edit dialog that opens it holds that copy for its own close.
struct OptionsState : settings_dialog::Base {
  const EasySetOptParam* param = nullptr;
};

const EasySetOptParam* param_of(HWND dialog) {
  const OptionsState* s = settings_dialog::StateOf<OptionsState>(dialog);
  return s ? s->param : nullptr;
}

bool is_admin(const EasySetOptParam* param) {
  const SheetHandle sheet = param ? param->sheet : nullptr;
  const HANDLE printer = sheet && !Sheet_IsStandby(sheet) ? Sheet_GetPrinter(sheet) : nullptr;
  char16_t name[1024] = {};
  return printer && printer != INVALID_HANDLE_VALUE && GetPrinterNameByHandle(printer, name, 1024) &&
         IsPrinterAdmin(name);
}

// Shared watermarks are an administrator's to recall, and only with the
// watermarks themselves.
void update_shared_watermarks(HWND dialog, bool admin) {
  HWND box = GetDlgItem(dialog, IDC_EASY_OPT_SHARED_WATERMARKS);
  if (admin && IsDlgItemChecked(dialog, IDC_EASY_OPT_WATERMARKS))
    EnableWindowIfVisible(box, TRUE);
  else
    EnableWindow(box, FALSE);
}

void EasySetOpt_SetChecks(HWND dialog, const BYTE* selection, bool admin) {
  for (int k = 0; k < kBoxes; ++k)
    CheckDlgButton(dialog, IDC_EASY_OPT_FIRST + k, selection[k] ? BST_CHECKED : BST_UNCHECKED);
  if (!admin) CheckDlgButton(dialog, IDC_EASY_OPT_SHARED_WATERMARKS, BST_UNCHECKED);
  update_shared_watermarks(dialog, admin);
}

void on_init(HWND dialog, LPARAM lparam) {
  const auto* param = reinterpret_cast<const EasySetOptParam*>(lparam);
  auto owned = std::make_unique<OptionsState>();
  owned->sheet = param ? param->sheet : nullptr;
  owned->param = param;
  settings_dialog::Keep(dialog, std::move(owned));
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(param));
  ui_dialogs::ReplaceDlgDispStringCmn(dialog, ui_text::Property_0.data());
  ui_dialogs::ReplaceDlgDispString(dialog, ui_text::Dlg_EasySetOpt.data());
  const ModelInfo* model = uiproc_model_info();
  ShowDlgItem(dialog, IDC_EASY_OPT_COLOR_PROFILE, FALSE);
  ShowDlgItem(dialog, IDC_EASY_OPT_PAPER_TYPE_LIST, model && model->fsPaperSourceTraySetting ? TRUE : FALSE);
  // "PrinterOverlay" (0) keeps its forms on the device: nothing to recall.
  ShowDlgItem(dialog, IDC_EASY_OPT_OVERLAY_LIST, model && model->fsOverlay_DlgType != 0 ? TRUE : FALSE);
  ShowDlgItem(dialog, IDC_EASY_OPT_PER_PAGE_LIST, model && model->fsPerPageSetting ? TRUE : FALSE);
  static constexpr BYTE kNone[kRestoreItems] = {};
  EasySetOpt_SetChecks(dialog, param && param->pInclude ? param->pInclude : kNone, is_admin(param));
}

bool on_ok(HWND dialog) {
  const EasySetOptParam* param = param_of(dialog);
  if (param && param->pInclude) {
    const bool admin = is_admin(param);
    for (int k = 0; k < kBoxes; ++k) {
      const int id = IDC_EASY_OPT_FIRST + k;
      // A box the model does not show is no choice of the user's: Select
      // All and Default must not change what it stands for.
      if (!(GetWindowLongPtrW(GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE)) continue;
      if (id == IDC_EASY_OPT_SHARED_WATERMARKS && !admin) continue;
      param->pInclude[k] = IsDlgItemChecked(dialog, id) ? 1 : 0;
    }
  }
  return true;
}

void on_command(HWND dialog, OptionsState&, int id, int code) {
  const auto reset = [&] {
    SetFocusDlgItem(dialog, IDC_DEFAULT);
    EasySetOpt_SetChecks(dialog, kEasySetDefaultRecall, is_admin(param_of(dialog)));
  };
  // Cancel leaves the selection as it was: nothing was written before OK.
  if (settings_dialog::Tail(dialog, id, code, IDC_DEFAULT, kOptionsHelpButton, reset, [&] { return on_ok(dialog); },
                            [] {}))
    return;
  switch (id) {
    case IDC_EASY_OPT_WATERMARKS:
      update_shared_watermarks(dialog, is_admin(param_of(dialog)));
      break;
    case IDC_EASY_OPT_SELECT_ALL:
      EasySetOpt_SetChecks(dialog, kAllRecalled, is_admin(param_of(dialog)));
      break;
    default:
      break;
  }
}

constexpr settings_dialog::Procedure<OptionsState> kProcedure{
    .hook = kEasySetOptTemplate, .init = settings_dialog::SystemFocus<on_init>, .command = on_command,
    .help = kOptionsHelp};

}  // namespace

INT_PTR EasySetOptDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return settings_dialog::Dispatch(kProcedure, dialog, message, wparam, lparam);
}

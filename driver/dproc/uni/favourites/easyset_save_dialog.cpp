// The save dialog (template 167): the sheet's live settings stored as a new
// favourite, shared or private, and the strip's Save button that opens it.
#include "easyset_dialogs.h"

#include "balloons.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "dialog_dispatch.h"
#include "easyset_ctrl.h"
#include "edit_rules.h"
#include "message_boxes.h"
#include "modal_dialogs.h"
#include "page_tables.h"
#include "printer_queries.h"
#include "resource_libraries.h"
#include "settings_dialog.h"
#include "uiproc_sheet.h"
#include "sheet_objects.h"
#include "ui_text_tables.h"
#include "ui_utilities.h"

#include <common/ui/driver_help.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/msgbox.h>
#include <platform/propsheet.h>
#include <platform/registry.h>
#include <platform/window.h>

#include <algorithm>
#include <string>

namespace {

constexpr HelpIdPair kSaveHelp[] = {
    {IDC_SAVE_EASY_NAME_LABEL, 9600},    {IDC_SAVE_EASY_NAME, 9600},    {IDC_SAVE_EASY_ICON_BOX, 9630},
    {IDC_SAVE_EASY_ICON_LIST, 9630},     {IDC_SAVE_EASY_SHARING, 9620}, {IDC_SAVE_EASY_COMMENT_LABEL, 9610},
    {IDC_SAVE_EASY_COMMENT, 9610},      {0, 0},
};
constexpr DWORD kSaveHelpButton = 9595;

struct SheetNames {
  char16_t printer[1024] = {};
  char16_t driver[260] = {};
  bool ok = false;
};

SheetNames names_of(SheetHandle sheet) {
  SheetNames n;
  const HANDLE printer = sheet && !Sheet_IsStandby(sheet) ? Sheet_GetPrinter(sheet) : nullptr;
  n.ok = printer && printer != INVALID_HANDLE_VALUE && GetPrinterNameByHandle(printer, n.printer, 1024) &&
         GetDriverNameByHandle(printer, n.driver);
  return n;
}

// The dialog reads the sheet and writes only the favourites' store: its
// state is what every settings dialog keeps.
using SaveState = settings_dialog::Base;

SheetHandle sheet_of(HWND dialog) { return reinterpret_cast<SheetHandle>(GetWindowLongPtrW(dialog, DWLP_USER)); }

EasySetList* list_of(SheetHandle sheet) {
  if (!sheet || Sheet_IsStandby(sheet)) return nullptr;
  const PageWorkData* work = Sheet_GetWorkData(sheet);
  return work ? easyset_list(*work) : nullptr;
}

// An administrator chooses while there is room on both sides; with the
// private side full the favourite must be shared, with the shared side full
// (or for any other user) it is private.
void set_sharing_box(HWND dialog, SheetHandle sheet) {
  const SheetNames names = names_of(sheet);
  const bool admin = names.ok && IsPrinterAdmin(names.printer);
  size_t shared = 0, own = 0;
  const EasySetList* list = list_of(sheet);
  for (const EasySetNode* n = list ? list->pHead : nullptr; n; n = n->pNext) ++(n->bPrivate ? own : shared);
  bool check = false, enable = false;
  if (admin && !list) {
    check = enable = true;
  } else if (admin && shared < kSaveEasySharedMax) {
    check = true;
    enable = own < kSaveEasyPrivateMax;
  }
  CheckDlgButton(dialog, IDC_SAVE_EASY_SHARING, check ? BST_CHECKED : BST_UNCHECKED);
  EnableWindow(GetDlgItem(dialog, IDC_SAVE_EASY_SHARING), enable ? TRUE : FALSE);
}

void set_icon_list(HWND dialog) {
  const int count = GetEasySetIconCount();
  if (count > 0) {
    FillEasySetIconCombo(dialog, IDC_SAVE_EASY_ICON_LIST);
    const int at = count > kSaveEasyPreferredIcon ? GetEasySetIconPos(kSaveEasyPreferredIcon) : 0;
    SendDlgItemMessageW(dialog, IDC_SAVE_EASY_ICON_LIST, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    CheckDlgButton(dialog, IDC_SAVE_EASY_ICON_BOX, BST_CHECKED);
  } else {
    EnableWindow(GetDlgItem(dialog, IDC_SAVE_EASY_ICON_BOX), FALSE);
    EnableWindow(GetDlgItem(dialog, IDC_SAVE_EASY_ICON_LIST), FALSE);
  }
  if (!IsDlgItemChecked(dialog, IDC_SAVE_EASY_ICON_BOX)) EnableWindow(GetDlgItem(dialog, IDC_SAVE_EASY_ICON_LIST), FALSE);
}

void on_init(HWND dialog, LPARAM lparam) {
  settings_dialog::Begin<SaveState>(dialog, lparam, [&](SaveState& s) {
    settings_dialog::Steps(dialog, s, {.texts = ui_text::Dlg_SaveEasySet.data(), .hint_page = kSaveEasySetTemplate});
    edit_rule::SetLimit(dialog, IDC_SAVE_EASY_NAME, kSaveEasyNameLimit);
    edit_rule::SetLimit(dialog, IDC_SAVE_EASY_COMMENT, kSaveEasyCommentLimit);
    set_sharing_box(dialog, s.sheet);
    set_icon_list(dialog);
  });
}

bool refuse(HWND dialog, int focus, int head, int text, const char16_t* name) {
  if (name)
    MsgStrBoxStr(dialog, kSaveEasyCaptionSlot, head, text, MB_OK | MB_ICONWARNING, name, nullptr);
  else
    MsgStrBox(dialog, kSaveEasyCaptionSlot, head, text, MB_OK | MB_ICONWARNING, 0, 0);
  SetFocusDlgItem(dialog, focus);
  return false;
}

// The favourite's stream and the order go to the store together: a
// favourite whose order row is missing would come back at the end of the
// list, and an order row without its favourite would be dropped at the next
// load. Nothing is written unless both are.
bool store(EasySetList* list, bool is_private, const SheetNames& names) {
  platform::StoreTransaction scope;
  if (scope.status() != ERROR_SUCCESS) return false;
  const BOOL stream = is_private ? EasySet_SavePrivate(list, names.printer, names.driver)
                                 : EasySet_SaveSharedByName(list, names.printer);
  return stream && EasySet_SaveOrder(list, names.printer, names.driver) && scope.commit() == ERROR_SUCCESS;
}

// True when the favourite is stored.
bool on_ok(HWND dialog) {
  if (!edit_rule::CheckOnOK(dialog, IDC_SAVE_EASY_NAME, 0, 0, 0, kSaveEasyNameLimit)) return false;
  if (!edit_rule::CheckOnOK(dialog, IDC_SAVE_EASY_COMMENT, 0, 0, 0, kSaveEasyCommentLimit)) return false;
  const std::u16string name = DlgItemText(dialog, IDC_SAVE_EASY_NAME, 31);
  if (name.empty()) return refuse(dialog, IDC_SAVE_EASY_NAME, kSaveEasyEmptyHead, kSaveEasyEmptyText, nullptr);
  const SheetHandle sheet = sheet_of(dialog);
  EasySetList* list = list_of(sheet);
  const bool is_private = !IsDlgItemChecked(dialog, IDC_SAVE_EASY_SHARING);
  if (EasySet_FindByName(list, name.c_str(), is_private ? TRUE : FALSE))
    return refuse(dialog, IDC_SAVE_EASY_NAME, kSaveEasyInUseHead, kSaveEasyInUseText, name.c_str());

  const std::u16string comment = DlgItemText(dialog, IDC_SAVE_EASY_COMMENT, kSaveEasyCommentLimit);
  // Only a checked icon box asks for an icon: without icons the box is off
  // and disabled, and the favourite is still saved.
  const bool icon_on = IsDlgItemChecked(dialog, IDC_SAVE_EASY_ICON_BOX);
  WORD icon = 0;
  if (icon_on) {
    const LRESULT at = SendDlgItemMessageW(dialog, IDC_SAVE_EASY_ICON_LIST, CB_GETCURSEL, 0, 0);
    char16_t digits[8] = {};
    if (at < 0 ||
        SendDlgItemMessageW(dialog, IDC_SAVE_EASY_ICON_LIST, CB_GETLBTEXTLEN, static_cast<WPARAM>(at), 0) >= 8 ||
        SendDlgItemMessageW(dialog, IDC_SAVE_EASY_ICON_LIST, CB_GETLBTEXT, static_cast<WPARAM>(at),
                            reinterpret_cast<LPARAM>(digits)) <= 0) {
      SetFocusDlgItem(dialog, IDC_SAVE_EASY_ICON_LIST);
      return false;
    }
    for (const char16_t* c = digits; *c >= u'0' && *c <= u'9'; ++c) icon = static_cast<WORD>(icon * 10 + (*c - u'0'));
  }

  const SheetNames names = names_of(sheet);
  if (!list || !names.ok) return false;
  EasySetNode* node =
      EasySet_CreateFromSettings(name.c_str(), comment.c_str(), kEasySetDefaultRecall, FALSE, icon_on ? TRUE : FALSE,
                                 icon, Sheet_GetPrinter(sheet), names.printer, Sheet_GetOEMDev(sheet), sheet);
  if (!node) return false;
  if (!EasySet_Append(list, node, is_private ? TRUE : FALSE)) {
    EasySet_FreeNode(node);
    return false;
  }
  EasySetNode* before = list->pCurrent;
  list->pCurrent = node;
  if (!store(list, is_private, names)) {
    // The store kept what it had: the list goes back to match it, and the
    // user learns the favourite is not there.
    EasySet_Remove(list, node);
    EasySet_FreeNode(node);
    list->pCurrent = before;
    MsgStrBox(dialog, kSaveEasyCaptionSlot, kSaveEasyStoreFailed, 0, MB_OK | MB_ICONWARNING, 0, 0);
    return false;
  }
  return true;
}

void on_command(HWND dialog, SaveState& s, int id, int code) {
  if (settings_dialog::Command(dialog, s, id, code, settings_dialog::kNoDefault, kSaveHelpButton, [] {},
                               [&] { return on_ok(dialog); }))
    return;
  switch (id) {
    case IDC_SAVE_EASY_ICON_BOX:
      if (IsDlgItemChecked(dialog, IDC_SAVE_EASY_ICON_BOX))
        EnableWindowIfVisible(GetDlgItem(dialog, IDC_SAVE_EASY_ICON_LIST), TRUE);
      else
        EnableWindow(GetDlgItem(dialog, IDC_SAVE_EASY_ICON_LIST), FALSE);
      break;
    case IDC_SAVE_EASY_NAME:
      if (code == EN_UPDATE) edit_rule::CheckTyping(dialog, IDC_SAVE_EASY_NAME, kSaveEasyNameLimit);
      break;
    case IDC_SAVE_EASY_COMMENT:
      if (code == EN_UPDATE) edit_rule::CheckTyping(dialog, IDC_SAVE_EASY_COMMENT, kSaveEasyCommentLimit);
      break;
    default:
      break;
  }
}

bool draw(HWND dialog, SaveState&, const DRAWITEMSTRUCT& item) {
  if (item.CtlID == static_cast<UINT>(IDC_SAVE_EASY_ICON_LIST)) {
    DrawEasySetIconItem(dialog, &item);
    return true;
  }
  if (item.CtlID == static_cast<UINT>(IDC_SAVE_EASY_SHARING_STOP)) {
    DrawStopInfoIcon(dialog, IDC_SAVE_EASY_SHARING_STOP, &item, stop_icon_table());
    return true;
  }
  return false;
}

// An icon entry is a whole 16-pixel cell, whatever the font's height.
UINT item_height(const MEASUREITEMSTRUCT& item) {
  if (item.CtlID != static_cast<UINT>(IDC_SAVE_EASY_ICON_LIST)) return 0;
  return std::max<UINT>(item.itemHeight, kEasySetIconCell + 2);
}

constexpr settings_dialog::Procedure<SaveState> kProcedure{
    .hook = kSaveEasySetTemplate, .init = settings_dialog::SystemFocus<on_init>, .measure = item_height,
    .command = on_command, .draw = draw, .help = kSaveHelp};

}  // namespace

INT_PTR SaveEasySetDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return settings_dialog::Dispatch(kProcedure, dialog, message, wparam, lparam);
}

void EasySetCtrl_OnSave(HWND page) {
  // The page's own checks first: a field it refuses keeps the dialog shut,
  // and the page has shown why.
  PSHNOTIFY note{};
  note.hdr.hwndFrom = GetParent(page);
  note.hdr.idFrom = 0;
  note.hdr.code = PSN_KILLACTIVE;
  if (SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note)) != 0) return;
  const SheetHandle sheet = Sheet_FromDialog(page);
  if (ui_dialogs::MyDialogBox(dialogres_module(), page, kSaveEasySetTemplate, &SaveEasySetDlgProc,
                              reinterpret_cast<LPARAM>(sheet)) != IDOK)
    return;
  EasySetList* list = list_of(sheet);
  EasySetCtrl_SyncState(page, list, Sheet_GetOEMDev(sheet));
  EasySetCtrl_FillCombo(page, list);
  EasySetCtrl_SelectCurrent(page, list);
  EasySetCtrl_UpdateButtons(page, sheet);
  SetFocus(page);
}

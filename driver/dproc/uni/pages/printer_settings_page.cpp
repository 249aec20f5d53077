/*
 * Edits the sheet's DevOption flags through check boxes, with one table tying control ids to
 * record fields. Activating the page loads the boxes from the record, a click runs one flag
 * through the shared change cycle with its constraint check and undo, and leaving the page writes
 * the boxes back. The page window keeps its sheet handle in DWLP_USER, and the sheet's page state
 * holds the constraint tooltip from initialisation until WM_DESTROY. A device hook sees messages
 * before the page's own handling.
 */
#include "printer_settings_page.h"

#include "balloons.h"
#include "constraint_engine.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "core_items.h"
#include "custom_paper_dialog.h"
#include "devproc_binding.h"
#include "dialog_texts.h"
#include "hint_panel.h"
#include "modal_dialogs.h"
#include "page_spine.h"
#include "page_state.h"
#include "page_tables.h"
#include "page_utils.h"
#include "preview_pane.h"
#include "resource_libraries.h"
#include "tooltips.h"
#include "ui_text_tables.h"
#include "uiproc_tables.h"

#include <common/records/devoption_record.h>
#include <common/tables/model_info.h>
#include <common/ui/driver_help.h>
#include <common/ui/sheet_accessors.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/propsheet.h>
#include <platform/window.h>

namespace {

constexpr WORD kPage = kPrinterSettingsPage;
constexpr int kVerifyAuth = 2189, kPopupAuth = 2190;
constexpr WORD kHelpContext = 8000;

constexpr HelpIdPair kHelpMap[] = {{1083, 8010}, {2266, 8040}, {1106, 8050}, {1238, 8060},    {1232, 8070},
                                   {1104, 11100}, {1200, 11100}, {1864, 8075}, {1863, 8080}, {2189, 8082},
                                   {2190, 8084}, {1015, kNoHelp}, {1016, kNoHelp}, {0, 0}};

// The check boxes and the flags they edit.
struct FlagBox {
  int id;
  // A pointer to member lets the same loop load, store and undo the flags, so a field named here
  // must be a little-endian 16-bit value of DevOption.
  Le<int16_t> DevOption::*flag;
};
constexpr FlagBox kFlags[] = {
    {IDC_SETTINGS_USE_EMF_SPOOLING, &DevOption::EMFSpool},
    {1106, &DevOption::DisplayConstMsg},
    {1238, &DevOption::UseServerForm},
    {IDC_FIRST_SHEET_ALL, &DevOption::FirstSheetAll},
    {IDC_HARD_SECURITY, &DevOption::HardSecurityMode},
    {kVerifyAuth, &DevOption::bVerifyAuthBeforePrint},
    {kPopupAuth, &DevOption::bAuthDialogAtPrint},
};

// The larger templates' controls this page never offers.
constexpr int kNeverShown[] = {2583, 2585, 2584, 2586};

SheetHandle sheet_of(HWND page) { return reinterpret_cast<SheetHandle>(GetWindowLongPtrW(page, DWLP_USER)); }

// The page's constraint tooltip, kept in its sheet's page state.
HWND tooltip_of(HWND page) {
  const SheetPageState* state = sheet_page_state(sheet_of(page));
  return state ? state->printer_settings_tooltip : nullptr;
}
// Takes ownership of the tooltip. The previous window is destroyed before the new one replaces it,
// and passing null just clears the slot. Without a page state there is nowhere to keep the window,
// so it is destroyed at once instead of leaking.
void set_tooltip(HWND page, HWND tooltip) {
  SheetPageState* state = sheet_page_state(sheet_of(page));
  if (!state) {
    if (tooltip) DestroyWindow(tooltip);
    return;
  }
  if (state->printer_settings_tooltip) DestroyWindow(state->printer_settings_tooltip);
  state->printer_settings_tooltip = tooltip;
}
bool printer_sheet(SheetHandle sheet) {
  const auto* context = sheet ? reinterpret_cast<const SheetContext*>(sheet->lParam) : nullptr;
  return context && context->byBuilt && context->byKind == kSheetPrinter;
}
void hints(HWND page) { hint_panel::DispHintControl(page, sheet_of(page), kPage); }
bool checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

// Enables first and locks last. Reversing the order would give the two authentication boxes back
// to a user who may not edit the printer. It runs on activation and again as the enable pass of a
// change.
void PrnSetPage_UpdateControls(HWND page, SheetHandle sheet) {
  if (printer_sheet(sheet)) ShowDlgItem(page, IDC_SETTINGS_USE_EMF_SPOOLING, FALSE);
  EnableWindowIfVisible(GetDlgItem(page, kVerifyAuth), TRUE);
  EnableWindowIfVisible(GetDlgItem(page, kPopupAuth), TRUE);
  // The first-sheet switch is printer-wide like the others: a user who may
  // not change the printer cannot change it either.
  if (!Sheet_CanEditPrinter(sheet))
    for (int id :
         {IDC_SETTINGS_USE_EMF_SPOOLING, 1106, 1238, IDC_FIRST_SHEET_ALL, kVerifyAuth, kPopupAuth, IDC_CUSTOM_PAPER})
      EnableWindow(GetDlgItem(page, id), FALSE);
}

void on_init(HWND page, SheetHandle sheet) {
  SubclassPreviewScroll(kPage, page, sheet);
  ResetPreviewScroll(kPage, page, sheet);
  ui_dialogs::ReplaceDlgDispString(page, ui_text::Property_11.data());
  CreateStopIconTips(page, stop_icon_table());
  set_tooltip(page, CreateToolTipWnd(page));
  StoreStopIconRect(page, stop_icon_table());
  hints(page);
  const ModelInfo* model = uiproc_model_info();
  if (printer_sheet(sheet)) ShowDlgItem(page, IDC_CUSTOM_PAPER, FALSE);
  // A switch the page never offers takes its constraint icon with it.
  if (!model || !model->fsFirstSheetAll) {
    ShowDlgItem(page, IDC_FIRST_SHEET_ALL, FALSE);
    ShowDlgItem(page, IDC_FIRST_SHEET_ALL_ICON, FALSE);
  }
  // This box stays in kFlags although it is hidden: activation loads it and leaving reads it back,
  // so the stored flag survives a visit to the page.
  ShowDlgItem(page, IDC_HARD_SECURITY, FALSE);
  ShowDlgItem(page, IDC_SETTINGS_MS_EXCEL_JOB_CONTROL_BUTTON, FALSE);
  if (!model || !model->fsVerifyAuthentic) ShowDlgItem(page, kVerifyAuth, FALSE);
  for (int id : kNeverShown) ShowDlgItem(page, id, FALSE);
}

void on_set_active(HWND page, SheetHandle sheet) {
  // With TRUE as its last argument WM_NEXTDLGCTL takes a window handle, here the tab control. It
  // is posted, so the focus moves once the activation has finished.
  if (HWND tab = reinterpret_cast<HWND>(SendMessageW(GetParent(page), PSM_GETTABCONTROL, 0, 0)))
    PostMessageW(GetParent(page), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(tab), TRUE);
  ResetPreviewScroll(kPage, page, sheet);
  // The constraint pass comes before the boxes are loaded, so they show the flags as they stand
  // after it.
  DoConstraints(0, page, tooltip_of(page), 0, -1);
  hints(page);
  if (const DevOption* d = Sheet_GetDevOption(sheet))
    for (const FlagBox& box : kFlags) CheckDlgButton(page, box.id, (d->*box.flag).get() ? BST_CHECKED : BST_UNCHECKED);
  PrnSetPage_UpdateControls(page, sheet);
}

void on_flag_clicked(HWND page, SheetHandle sheet, const FlagBox& box) {
  DevOption* d = Sheet_GetDevOption(sheet);
  if (!d) return;
  auto& flag = d->*box.flag;
  // The three functions read the flag, take it from the box and put it back. If a flag of 1 is
  // cleared and the change is refused, the undo stores 1 and checks the box again; restoring the
  // flag alone would let on_kill_active read the cleared box and store 0.
  const ChangeField field{[&flag] { return static_cast<int64_t>(flag.get()); },
                          [&flag, page, &box] { flag.set(checked(page, box.id) ? 1 : 0); },
                          [&flag, page, &box](int64_t before) {
                            flag.set(static_cast<int16_t>(before));
                            CheckDlgButton(page, box.id, before ? BST_CHECKED : BST_UNCHECKED);
                          }};
  ChangeOptions options;
  options.bMarkFavourite = false;  // printer settings are no part of a favourite
  options.bRepaint = false;
  options.check = [page](WORD control) { return DoConstraints(0, page, tooltip_of(page), control, -1); };
  options.enable_pass = [sheet](HWND p) { PrnSetPage_UpdateControls(p, sheet); };
  RunChangeCycle(page, kPage, static_cast<WORD>(box.id), field, options);
}

// Leaving writes what the boxes show; a hidden box shows what the flag had.
void on_kill_active(HWND page, SheetHandle sheet) {
  DevOption* d = Sheet_GetDevOption(sheet);
  if (!d) return;
  // IsDlgButtonChecked reports a missing control as unchecked, so the GetDlgItem test keeps a
  // template without the box from clearing its flag. Stored values are normalised: a flag of 2
  // loads as checked and is written back as 1.
  for (const FlagBox& box : kFlags)
    if (GetDlgItem(page, box.id)) (d->*box.flag).set(checked(page, box.id) ? 1 : 0);
}

void on_command(HWND page, SheetHandle sheet, int id, int code) {
  if (code != BN_CLICKED) return;
  if (id == IDC_CUSTOM_PAPER) {
    ui_dialogs::MyDialogBox(dialogres_module(), page, kCustomPaperTemplate, &CustPaperDlgProc,
                            reinterpret_cast<LPARAM>(sheet));
    return;
  }
  // A click on the EMF spooling box starts no change cycle; on_kill_active takes its state when
  // the page is left.
  for (const FlagBox& box : kFlags)
    if (box.id == id && box.id != IDC_SETTINGS_USE_EMF_SPOOLING) on_flag_clicked(page, sheet, box);
}

BOOL on_draw_item(HWND page, SheetHandle sheet, const DRAWITEMSTRUCT* item) {
  if (!item) return FALSE;
  const int id = static_cast<int>(item->CtlID);
  if (id == IDC_HINT_ICON) {
    DrawHintIcon(*item);
    return TRUE;
  }
  if (id == IDC_CONFIGURE_PREVIEW) {
    DrawPreviewPane(kPage, page, item->hDC, &item->rcItem, sheet);
    return TRUE;
  }
  return DrawStopInfoIcon(page, id, item, stop_icon_table()) ? TRUE : FALSE;
}

}  // namespace

INT_PTR PrinterSettingsPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  const PageStateHold hold(page, message, lparam);
  if (message == WM_INITDIALOG) CommitPendingImport(page, wparam, lparam);
  const SheetHandle sheet = sheet_of(page);
  if (!sheet) return FALSE;
  // A non-zero return from the hook means the message is settled, and its result is passed on
  // without the page's own handling.
  if (INT_PTR result = 0; OfferToDeviceHook(kPage, page, message, wparam, lparam, &result)) return result;
  switch (message) {
    case WM_INITDIALOG: on_init(page, sheet); return TRUE;
    case WM_COMMAND: on_command(page, sheet, LOWORD(wparam), HIWORD(wparam)); return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      if (!header) return FALSE;
      switch (header->code) {
        case PSN_SETACTIVE: on_set_active(page, sheet); break;
        case PSN_KILLACTIVE: on_kill_active(page, sheet); break;
        case PSN_APPLY: NotifyCoreApplyNow(sheet, nullptr); break;
        case PSN_HELP: ShowDriverHelp(page, HELP_CONTEXT, kHelpContext); break;
        default: return FALSE;
      }
      // A dialog procedure answers a notification through DWLP_MSGRESULT, while its return value
      // only says the message was handled. Both values are 0, which accepts an apply and lets the
      // page lose activation.
      SetWindowLongPtrW(page, DWLP_MSGRESULT, header->code == PSN_APPLY ? PSNRET_NOERROR : FALSE);
      return TRUE;
    }
    case WM_DRAWITEM: return on_draw_item(page, sheet, reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
    case WM_HELP:
    case WM_CONTEXTMENU: return ShowDialogHelp(message, wparam, lparam, kHelpMap);
    case WM_DESTROY:
      set_tooltip(page, nullptr);
      return FALSE;
    default: return FALSE;
  }
}

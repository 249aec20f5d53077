/*
 * Passes a property page's messages through the shared services in a fixed order and ends with the
 * page's own handlers, unless the device hook takes the message first. The sheet handle arrives as
 * WM_INITDIALOG's lparam, stays in DWLP_USER and is how later steps find the sheet's records.
 * Tooltip windows live in the sheet's page state, indexed by the page's row in the table below. A
 * control's change goes through Page_StoreAndCheck, which may undo it, and then Page_EndChange,
 * which reports what is left; restoring defaults shares the second half.
 */
#include "page_spine.h"

#include "balloons.h"
#include "constraint_engine.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "devproc_binding.h"
#include "dialog_texts.h"
#include "dlg_preproc.h"
#include "easyset_ctrl.h"
#include "hint_panel.h"
#include "page_state.h"
#include "page_tables.h"
#include "page_utils.h"
#include "paper_lists.h"
#include "preview_pane.h"
#include "status_grid.h"
#include "tooltips.h"
#include "ui_text_tables.h"
#include "uiproc_tables.h"

#include <common/ui/driver_help.h>

#include <platform/controls.h>
#include <platform/dialog.h>
#include <platform/gdi.h>
#include <platform/help.h>
#include <platform/messages.h>
#include <platform/propsheet.h>

#include <array>
#include <utility>

namespace {

// A row's position is also the page's slot in SheetPageState::tooltips: page 110 is the sixth row,
// so its tooltip is at index 5. Ids must be unique, since slot_of stops at the first match.
constexpr DocumentPageRow kPages[] = {
    {"Prc_DocPaper1Proc", 100, 100, "Property_1", 1, false},
    {"Prc_DocPaper2Proc", 101, 101, "Property_2", 2, true},
    {"Prc_DocWOProc", 104, 190, "Property_4", 4, true},
    {"Prc_DocQualityProc", 105, 105, "Property_6", 6, true},
    {"Prc_DocQualityPrnMonoProc", 2531, 2531, "Property_6", 6, true},
    {"Prc_DocFinishingProc_T2", 110, 110, "Property_12", 2, true},
    {"Prc_DocCoverPageProc", 112, 112, "Property_3", 3, false},
    {"Prc_DocOtherProc", 187, 187, "Property_Other", 1, false},
    {"Prc_DocInitializeProc", 161, 161, "Property_13", 6, true},
};

// slot_of's result indexes the tooltips array without a further bound check, so a row added here
// needs kPages raised with it.
static_assert(std::size(kPages) == SheetPageState::kPages);

// Gives -1 for an id outside the table; callers test for it before indexing.
int slot_of(int page_id) {
  for (size_t i = 0; i < std::size(kPages); ++i)
    if (kPages[i].nPageId == page_id) return static_cast<int>(i);
  return -1;
}

// Takes the sheet handle from lparam and sets the page up in a fixed order. The page's own init
// runs once texts, tooltip, hints and hidden controls are in place, and before the read-only list
// is disabled, so a control that init enables still ends up disabled on a sheet that may not be
// edited.
void page_init(const PageSpec& spec, const PageHandlers& own, HWND page, LPARAM lparam) {
  SetWindowLongPtrW(page, DWLP_USER, lparam);
  const auto sheet = reinterpret_cast<SheetHandle>(lparam);
  ui_dialogs::ReplaceDlgDispStringCmn(page, ui_text::Property_0.data());
  if (spec.pTexts) ui_dialogs::ReplaceDlgDispString(page, spec.pTexts);
  CreateStopIconTips(page, stop_icon_table());
  SetPageToolTipWnd(sheet, spec.nPageId, CreateToolTipWnd(page));
  hint_panel::DispHintControl(page, sheet, static_cast<uint16_t>(spec.nPageId));
  const ModelInfo* model = uiproc_model_info();
  // Without model information each listed control is hidden, switch or not. The loop only hides: a
  // control whose switch is on keeps the visibility its template gave it.
  for (const HidingRow& row : spec.Hiding)
    if (!row.pSwitch || !model || !(model->*row.pSwitch)) ShowWindow(GetDlgItem(page, row.nCtrlId), SW_HIDE);
  if (own.init) own.init(page, sheet);
  if (!Sheet_CanEditDocument(sheet)) Page_DisableList(page, spec.ReadOnly);
  StoreStopIconRect(page, stop_icon_table());
}

// Returns true when one of the shared controls was drawn. Ids not named here are offered to the
// stop-icon table, and only a false from that lets the page's own draw handler run.
bool draw_shared(const PageSpec& spec, HWND page, const DRAWITEMSTRUCT& item) {
  switch (item.CtlID) {
    case IDC_HINT_ICON: DrawHintIcon(item); return true;
    case IDC_STATUS_GRID:
      DrawStatusIconGrid(item.hDC, &item.rcItem, page, PageToolTipWnd(page_sheet(page), spec.nPageId));
      return true;
    case IDC_PREVIEW: DrawPreviewPane(spec.nPageId, page, item.hDC, &item.rcItem, page_sheet(page)); return true;
    default: return DrawStopInfoIcon(page, static_cast<int32_t>(item.CtlID), &item, stop_icon_table());
  }
}

// Measures the listed controls between a start trace (1) and an end trace (0).
void clip_test_pass(const PageSpec& spec, HWND page, DWORD kind) {
  ClipTest_Trace(spec.pszClipTestName, 1);
  for (const ClipTestRow& row : spec.ClipTest) {
    const LPCWSTR label = row.pszLabel ? row.pszLabel : spec.pszClipTestName;
    // The division drops an odd unit: a base width of 7 adds 6, a width of 8 adds 8. With nExtra
    // 20 and a width of 7 the margin is 26.
    const int extra = row.nExtra + (row.bBaseUnit ? LOWORD(GetDialogBaseUnits()) / 2 * 2 : 0);
    if (row.nType == 6)
      ClipTest_CheckCombo(page, row.nCtrlId, label, extra, kind);
    else if (row.nType == 7)
      ClipTest_CheckList(page, row.nCtrlId, label, extra, kind);
    else
      ClipTest_CheckCtrl(page, row.nCtrlId, row.nType, kind);
  }
  ClipTest_Trace(spec.pszClipTestName, 0);
}

INT_PTR own_switch(const PageSpec& spec, const PageHandlers& own, HWND page, UINT msg, WPARAM wparam,
                   LPARAM lparam) {
  switch (msg) {
    case WM_INITDIALOG:
      page_init(spec, own, page, lparam);
      // Zero tells the dialog manager not to set the default focus itself.
      return 0;
    case WM_COMMAND:
      // Controls can send WM_COMMAND while the dialog is still being built. Until WM_INITDIALOG
      // has stored the sheet, such commands are dropped, so a page's handler can count on a
      // non-null sheet.
      if (!page_sheet(page) || !own.command) return 0;
      return own.command(page, wparam, lparam);
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lparam);
      if (!hdr) return 0;
      if (hdr->code == PSN_HELP) {
        const SheetHandle sheet = Sheet_FromDialog(page);
        // While a clip test is active, the Help button starts the measuring pass instead of
        // opening help; a page with no ClipTest rows still opens its topic.
        if (const DWORD kind = ClipTest_IsActive(page, Sheet_GetPrinter(sheet)); kind && !spec.ClipTest.empty())
          clip_test_pass(spec, page, kind);
        else
          ShowDriverHelp(page, HELP_CONTEXT, static_cast<ULONG_PTR>(spec.nHelpContext));
        return 0;
      }
      return own.notify ? own.notify(page, *hdr) : 0;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (!item) return 0;
      if (draw_shared(spec, page, *item)) return 1;
      return own.draw && own.draw(page, *item) ? 1 : 0;
    }
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
      if (!item) return 0;
      // Heights come from the spec alone, because no sheet is stored yet when this message
      // arrives.
      for (const ItemHeightRow& row : spec.ItemHeights)
        if (static_cast<UINT>(row.nCtrlId) == item->CtlID) {
          item->itemHeight = static_cast<UINT>(row.nHeight);
          return 1;
        }
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      // BeginPaint and EndPaint run even when the device supplies no logo routine; without them
      // the update region would stay invalid and WM_PAINT would keep coming.
      HDC dc = BeginPaint(page, &ps);
      if (const auto draw = devproc_calls().DrawLogoImage) {
        RECT client{};
        GetClientRect(page, &client);
        draw(dc, page, &client, spec.nLogoPage);
      }
      EndPaint(page, &ps);
      return 1;
    }
    case WM_HELP: {
      const auto* info = reinterpret_cast<const HELPINFO*>(lparam);
      // Only the address of the pairs is passed, not their number, so the closing pair with
      // control 0 is what ends the list.
      ShowDriverHelp(info ? static_cast<HWND>(info->hItemHandle) : nullptr, HELP_WM_HELP,
                     reinterpret_cast<ULONG_PTR>(spec.Help.data()));
      return 0;
    }
    case WM_CONTEXTMENU:
      ShowDriverHelp(reinterpret_cast<HWND>(wparam), HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(spec.Help.data()));
      return 0;
    default: return 0;
  }
}

// The sheet is a parameter because a change may name another sheet than the one stored in the
// page.
void mark_changed(HWND page, SheetHandle sheet, bool favourite) {
  SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
  if (favourite) MarkEasySetModified(page, Sheet_GetOEMDev(sheet));
}

}  // namespace

std::span<const DocumentPageRow> document_page_table() { return kPages; }

const DocumentPageRow* find_document_page(int page_id) {
  const int at = slot_of(page_id);
  return at < 0 ? nullptr : &kPages[at];
}

// Null for an unknown page id as well as for a sheet whose state is not held, so callers need no
// check of their own before asking.
HWND PageToolTipWnd(SheetHandle sheet, int page_id) {
  const int at = slot_of(page_id);
  const SheetPageState* state = at < 0 ? nullptr : sheet_page_state(sheet);
  return state ? state->tooltips[static_cast<size_t>(at)] : nullptr;
}

// Does nothing when the id is unknown or the sheet has no state; PageStateHold must have run first
// for the window to be kept.
void SetPageToolTipWnd(SheetHandle sheet, int page_id, HWND tooltip) {
  const int at = slot_of(page_id);
  if (SheetPageState* state = at < 0 ? nullptr : sheet_page_state(sheet))
    state->tooltips[static_cast<size_t>(at)] = tooltip;
}

SheetHandle page_sheet(HWND page) {
  return reinterpret_cast<SheetHandle>(GetWindowLongPtrW(page, DWLP_USER));
}


INT_PTR RunPageSpine(const PageSpec& spec, const PageHandlers& own, HWND page, UINT msg, WPARAM wparam,
                     LPARAM lparam) {
  // Must stay the first statement: page_init stores its tooltip in the state this creates, and on
  // WM_DESTROY the destructor frees the state only after the services below have run, whichever
  // return is taken.
  const PageStateHold hold(page, msg, lparam);
  if (msg == WM_INITDIALOG) {
    // The engine finds a control's item by the window id, which the platform
    // set to the template's id: a page shown on another template says its own.
    if (spec.nTemplateId != spec.nPageId) SetWindowLongPtrW(page, GWLP_ID, spec.nPageId);
    CommitPendingImport(page, wparam, lparam);
    CreateTabToolTips(page);
  }
  EasySetCtrlProc(page, msg, wparam, lparam);
  // Builds the paper lists at initialisation and frees them at destruction; other messages pass
  // through. It is called exactly once per message, before or after CmnPageHandler as the spec
  // says.
  auto paper_lists = [&] {
    if (msg == WM_INITDIALOG)
      Sheet_SetupPaperLists(nullptr, nullptr, nullptr, reinterpret_cast<SheetHandle>(lparam));
    else if (msg == WM_DESTROY)
      Sheet_FreePaperLists(page, nullptr);
  };
  if (spec.bPaperListsFirst) paper_lists();
  CmnPageHandler(spec.nPageId, page, msg, wparam, lparam);
  if (!spec.bPaperListsFirst) paper_lists();
  // A message the hook takes ends here with the hook's result: the dialog pre-processing, the
  // authentication check and the page's own handlers do not see it.
  if (INT_PTR result = 0; OfferToDeviceHook(static_cast<UINT>(spec.nPageId), page, msg, wparam, lparam, &result)) return result;
  CmnDlgPreProc(page, msg, wparam, lparam);
  if (msg == WM_INITDIALOG) CheckAuthOnPageInit(page, wparam, reinterpret_cast<SheetHandle>(lparam));
  return own_switch(spec, own, page, msg, wparam, lparam);
}

void Page_FocusTab(HWND page) {
  HWND sheet = GetParent(page);
  const auto tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
  // Posted, so the focus moves only after the message now being handled is done. TRUE says that
  // wparam is a window handle, not a direction.
  if (tab) PostMessageW(sheet, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(tab), TRUE);
}

int Page_ConstraintPass(HWND page, int page_id, WORD control) {
  return DoConstraints(0, page, PageToolTipWnd(page_sheet(page), page_id), control, -1);
}

// Only disables, never enables, so it has to run after any step that may enable the same controls.
void Page_DisableList(HWND page, std::span<const int32_t> ids) {
  for (int32_t id : ids)
    if (HWND control = GetDlgItem(page, id)) EnableWindow(control, FALSE);
}

// Belongs at the end of a page's enable pass: run earlier, the page's own rules could enable
// read-only controls again.
void Page_EnablePassEnd(HWND page, const PageSpec& spec) {
  const SheetHandle sheet = page_sheet(page);
  ShowDevWebButton(page, sheet);
  if (!Sheet_CanEditDocument(sheet)) Page_DisableList(page, spec.ReadOnly);
}

void Page_MarkChanged(HWND page, bool favourite) { mark_changed(page, page_sheet(page), favourite); }

void Dialog_MarkSheetChanged(HWND dialog) {
  if (HWND owner = GetParent(dialog)) SendMessageW(owner, PSM_CHANGED, reinterpret_cast<WPARAM>(dialog), 0);
}

// Example: the field holds 3 and the control 5. Kept is 3 and the store writes 5; if the check
// refuses, restore(3) puts field and control back and changed is false. If it accepts, the field
// stays 5 and changed is true.
ChangeOutcome Page_StoreAndCheck(HWND page, int page_id, WORD control, const ChangeField& field,
                                 const ChangeOptions& options) {
  ChangeOutcome outcome;
  outcome.kept = field.get();
  // Filled before the store so that the check can see the old value, and cleared on both ways out
  // so that it never outlives this change.
  if (options.pPrevious) {
    options.pPrevious->bSet = 1;
    options.pPrevious->nValue = static_cast<int32_t>(outcome.kept);
  }
  outcome.stored = field.store();
  // Nothing was written, so there is nothing to check or undo, and after_pass is not run either.
  if (!outcome.stored) {
    if (options.pPrevious) *options.pPrevious = PreviewOverride{};
    outcome.result = kConstraintsBound;
    return outcome;
  }
  // With the check off the result is accepted, so the restore below cannot happen.
  if (!options.bCheck)
    outcome.result = kConstraintsAccepted;
  else
    outcome.result = options.check ? options.check(control) : Page_ConstraintPass(page, page_id, control);
  // Runs while the field still holds the new value, even when that value is about to be undone.
  if (options.after_pass) options.after_pass();
  // Declined by the user or refused by a rule: both undo the change.
  if (outcome.result == kConstraintsDeclined || outcome.result == kConstraintsRefused) field.restore(outcome.kept);
  if (options.pPrevious) *options.pPrevious = PreviewOverride{};
  // Read again rather than taken from the result, because the check or after_pass may have moved
  // the field themselves.
  outcome.changed = field.get() != outcome.kept;
  return outcome;
}

// on_changed comes before the notice to the sheet, and the enable pass after both, so it works on
// the values on_changed leaves. Hints, enable pass and repaint do not depend on whether anything
// changed.
void Page_EndChange(HWND page, int page_id, bool changed, const ChangeOptions& options) {
  const SheetHandle sheet = options.sheet ? options.sheet : page_sheet(page);
  if (options.bHints) hint_panel::DispHintControl(page, sheet, static_cast<uint16_t>(page_id));
  if (changed) {
    if (options.on_changed) options.on_changed();
    mark_changed(page, sheet, options.bMarkFavourite);
  }
  if (options.enable_pass) options.enable_pass(page);
  if (options.bRepaint) InvalidateRect(page, nullptr, FALSE);
}

// The check's answer is dropped: defaults are not undone. When no field moved, hints are left as
// they are and only the enable pass and repaint run.
void Page_EndDefaults(HWND page, int page_id, bool changed, const ChangeOptions& options) {
  if (changed) {
    if (options.check) options.check(0);
    else Page_ConstraintPass(page, page_id);
    if (options.after_pass) options.after_pass();
    Page_EndChange(page, page_id, true, options);
    return;
  }
  if (options.enable_pass) options.enable_pass(page);
  if (options.bRepaint) InvalidateRect(page, nullptr, FALSE);
}

int RunChangeCycle(HWND page, int page_id, WORD control, const ChangeField& field, const ChangeOptions& options) {
  const ChangeOutcome outcome = Page_StoreAndCheck(page, page_id, control, field, options);
  if (!outcome.stored) return outcome.result;
  // Called after each stored change, accepted or refused, so a handler that cares must look at the
  // field itself. It may move the field, which is why the next line compares again instead of
  // using outcome.changed.
  if (options.after_undo) options.after_undo(outcome.kept);
  Page_EndChange(page, page_id, field.get() != outcome.kept, options);
  return outcome.result;
}

bool UserCanChange(HWND control) {
  // The control's own style: a page checked before it is shown still counts.
  if (!control || !(GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) || !IsWindowEnabled(control)) return false;
  char16_t cls[32] = {};
  GetClassNameW(control, cls, static_cast<int>(std::size(cls)));
  // CB_GETCOUNT answers -1 on error, which counts as an empty list here.
  if (std::u16string_view(cls) == u"ComboBox" && SendMessageW(control, CB_GETCOUNT, 0, 0) <= 0) return false;
  return true;
}

// The caller must pass the returned 1 on as its own result: only then does the dialog manager hand
// DWLP_MSGRESULT to the sheet, where a non-zero value keeps the page active.
INT_PTR Page_RefuseLeave(HWND page, int control) {
  SetFocus(GetDlgItem(page, control));
  SetWindowLongPtrW(page, DWLP_MSGRESULT, 1);
  return 1;
}

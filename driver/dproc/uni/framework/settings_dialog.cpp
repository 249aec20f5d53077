/*
 * Carries out the steps the settings dialogs share: opening, help, the sources for a reset, undo
 * and clean-up. The header's Begin runs Steps first and SaveCopy after it, so what the opening
 * constraint pass changes in the live record is already in the copy and survives Cancel. Nested
 * dialogs go through SaveOwnCopy and RestoreOwnCopy instead, which leaves the sheet's saved record
 * to the dialog that opened them. The records are reached through the sheet handle, so that handle
 * must be set before these steps run.
 */
#include "settings_dialog.h"

#include "balloons.h"
#include "constraint_engine.h"
#include "control_ids.h"
#include "control_visibility.h"
#include "dialog_texts.h"
#include "hint_panel.h"
#include "page_spine.h"
#include "page_tables.h"
#include "page_utils.h"
#include "tooltips.h"
#include "ui_text_tables.h"
#include "uiproc_tables.h"

#include <common/ui/driver_help.h>
#include <common/ui/sheet_accessors.h>

#include <platform/help.h>

#include <cstring>

namespace settings_dialog {

// own_tooltip is set only when a window was really created; Close relies on it to tell this window
// from a page's tooltip, which must outlive the dialog.
void CreateOwnTooltip(HWND dialog, Base& s) {
  s.tooltip = CreateToolTipWnd(dialog);
  s.own_tooltip = s.tooltip != nullptr;
}

bool HasRecords(LPARAM lparam) {
  const auto sheet = reinterpret_cast<SheetHandle>(lparam);
  return Sheet_GetOEMDev(sheet) && Sheet_GetSavedOEMDev(sheet);
}

void Steps(HWND dialog, Base& s, const Opening& steps) {
  ui_dialogs::ReplaceDlgDispStringCmn(dialog, ui_text::Property_0.data());
  if (steps.texts) ui_dialogs::ReplaceDlgDispString(dialog, steps.texts);
  if (steps.stop_icon_rects) StoreStopIconRect(dialog, stop_icon_table());
  if (steps.stop_icon_tips) CreateStopIconTips(dialog, stop_icon_table());
  switch (steps.tooltip) {
    case Tooltip::kOwn: CreateOwnTooltip(dialog, s); break;
    case Tooltip::kPage: s.tooltip = PageToolTipWnd(s.sheet, steps.tooltip_page); break;
    case Tooltip::kNone: break;
  }
  // Must follow the switch above, because the checks are handed s.tooltip; with kNone it stays as
  // the state had it, null by default.
  if (steps.opening_pass) DoConstraints(0, dialog, s.tooltip, 0, -1);
  if (steps.hint_page) hint_panel::DispHintControl(dialog, s.sheet, steps.hint_page);
}

namespace detail {

void SaveCopy(SheetHandle sheet) {
  OEMDEV* saved = Sheet_GetSavedOEMDev(sheet);
  const OEMDEV* live = Sheet_GetOEMDev(sheet);
  if (saved && live) std::memcpy(static_cast<void*>(saved), live, sizeof(OEMDEV));
}

void SaveOwnCopy(Nested& s) {
  if (const OEMDEV* live = Sheet_GetOEMDev(s.sheet)) std::memcpy(static_cast<void*>(&s.saved), live, sizeof(OEMDEV));
}

}  // namespace detail

void RestoreOwnCopy(const Nested& s) {
  if (OEMDEV* live = Sheet_GetOEMDev(s.sheet)) std::memcpy(static_cast<void*>(live), &s.saved, sizeof(OEMDEV));
}

void RestoreCopy(SheetHandle sheet) { Sheet_RestoreSavedOEMDev(sheet); }

void Cancel(HWND dialog, SheetHandle sheet) {
  RestoreCopy(sheet);
  EndDialog(dialog, IDCANCEL);
}

void Help(HWND dialog, DWORD help_context) { ShowDriverHelp(dialog, HELP_CONTEXT, help_context); }

void HelpOrClipTest(HWND dialog, const Base& s, DWORD help_context, const char16_t* name,
                    void (*pass)(HWND dialog, DWORD kind)) {
  const DWORD kind = ClipTest_IsActive(dialog, Sheet_GetPrinter(s.sheet));
  // Kind 0 means no clip test is active, so pass only ever receives a nonzero kind.
  if (!kind) {
    Help(dialog, help_context);
    return;
  }
  ClipTest_Trace(name, 1);
  pass(dialog, kind);
  ClipTest_Trace(name, 0);
}

DefaultRecords Defaults(HWND dialog, const Base& s) {
  SetFocusDlgItem(dialog, IDC_DEFAULT);
  return {Sheet_GetOEMDev(s.sheet), Sheet_GetDefaultOEMDev(s.sheet, uiproc_model_info())};
}

void Close(const Base& s) {
  if (s.own_tooltip && s.tooltip) DestroyWindow(s.tooltip);
}

bool Accepted(int result) { return result != kConstraintsDeclined && result != kConstraintsRefused; }

}  // namespace settings_dialog

// The message handling every settings dialog shares, written once: a dialog's
// procedure names its steps and hands its messages to Dispatch, so that the
// state lookup, the destroy step, the null checks and the help routing are the
// same in every dialog.
#pragma once

#include "devproc_binding.h"
#include "dlg_preproc.h"
#include "settings_dialog.h"

#include <common/ui/driver_help.h>

#include <platform/types.h>
#include <platform/window.h>

namespace settings_dialog {

// A dialog's steps. Every step but init may be left out; a message whose step
// is missing goes to other, and without other the dialog answers FALSE.
template <class State>
struct Procedure {
  // The template the device hook knows the dialog by; 0: no hook offered.
  // The hook sees every message first and its answer stands.
  UINT hook = 0;
  // The common pre-step (CmnDlgPreProc) runs on every message after the hook.
  bool preproc = false;
  // WM_INITDIALOG: makes and keeps the state (Begin, BeginNested, Keep);
  // its answer is the message's, FALSE where it set the focus itself.
  BOOL (*init)(HWND dialog, LPARAM lparam) = nullptr;
  // WM_MEASUREITEM, sent while the controls are made (before WM_INITDIALOG,
  // so without a state): the item's height, 0 for an item not the dialog's.
  UINT (*measure)(const MEASUREITEMSTRUCT& item) = nullptr;
  // Whether the record the steps below work on is there; without it every
  // later message is left alone (FALSE).
  bool (*ready)(const State& state) = nullptr;
  // WM_COMMAND, with the control's id and notification code; answered TRUE.
  void (*command)(HWND dialog, State& state, int id, int code) = nullptr;
  // WM_DRAWITEM: whether the item was the dialog's and drawn.
  bool (*draw)(HWND dialog, State& state, const DRAWITEMSTRUCT& item) = nullptr;
  // WM_HELP and WM_CONTEXTMENU: the controls' help topics.
  const HelpIdPair* help = nullptr;
  // Any other message of a live dialog (never WM_DESTROY: the state is gone).
  INT_PTR (*other)(HWND dialog, State& state, UINT message, WPARAM wparam, LPARAM lparam) = nullptr;
};

// WM_INITDIALOG's answer for a dialog that leaves the focus to the system.
template <auto Init>
BOOL SystemFocus(HWND dialog, LPARAM lparam) {
  Init(dialog, lparam);
  return TRUE;
}

// The dialog's message handled by its steps; its state, kept by init, is
// looked up for every message after WM_INITDIALOG and freed at WM_DESTROY
// (Live), and a message that comes without a state is answered FALSE.
template <class State>
INT_PTR Dispatch(const Procedure<State>& p, HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (INT_PTR result = 0; p.hook && OfferToDeviceHook(p.hook, dialog, message, wparam, lparam, &result))
    return result;
  if (p.preproc) CmnDlgPreProc(dialog, message, wparam, lparam);
  if (message == WM_INITDIALOG) return p.init(dialog, lparam);
  if (message == WM_MEASUREITEM && p.measure) {
    auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
    const UINT height = item ? p.measure(*item) : 0;
    if (!height) return FALSE;
    item->itemHeight = height;
    return TRUE;
  }
  State* s = Live<State>(dialog, message);
  if (!s || (p.ready && !p.ready(*s))) return FALSE;
  switch (message) {
    case WM_COMMAND:
      if (!p.command) break;
      p.command(dialog, *s, LOWORD(wparam), HIWORD(wparam));
      return TRUE;
    case WM_DRAWITEM:
      if (!p.draw) break;
      if (const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam))
        return p.draw(dialog, *s, *item) ? TRUE : FALSE;
      return FALSE;
    case WM_HELP:
    case WM_CONTEXTMENU:
      if (!p.help) break;
      return ShowDialogHelp(message, wparam, lparam, p.help) ? TRUE : FALSE;
    default: break;
  }
  return p.other ? p.other(dialog, *s, message, wparam, lparam) : FALSE;
}

}  // namespace settings_dialog

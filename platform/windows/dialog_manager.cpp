// The dialog manager: dialogs built from templates, the default dialog
// procedure, the dialog keyboard and the order of controls.
#include "dialog_internal.h"

#include <platform/gdi.h>

#include <platform/memory.h>
#include <platform/system.h>
#include <platform/text.h>

#include <mutex>

namespace platform::win {
namespace {

// Used when a template names no font or its font cannot be measured. With 8 by 16, one dialog unit
// is two pixels in both directions.
constexpr SIZE kSystemBaseUnits{8, 16};

// A horizontal unit is a quarter of the average character width, a vertical one an eighth of the
// font height. MulDiv rounds to the nearest pixel: 50 units at a width of 7 are 87.5, so 88.
int du_x(const SIZE& units, int v) { return MulDiv(v, units.cx, 4); }
int du_y(const SIZE& units, int v) { return MulDiv(v, units.cy, 8); }

// As the OS measures a dialog font: the 52 Latin letters' average width,
// rounded, and the font's height.
SIZE base_units_of(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return kSystemBaseUnits;
  HGDIOBJ old = SelectObject(dc, font);
  static constexpr char16_t kLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE letters{};
  TEXTMETRICW tm{};
  const bool ok = GetTextExtentPoint32W(dc, kLetters, 52, &letters) && GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  // Unusable measurements fall back too, as a zero unit would collapse every control to nothing.
  if (!ok || letters.cx <= 0 || tm.tmHeight <= 0) return kSystemBaseUnits;
  // Divides by 52 in two steps to round to nearest: a total of 390 is an average of 7.5, and 390 /
  // 26 = 15, (15 + 1) / 2 = 8. A total of 364 gives 14, then 7.
  return SIZE{(letters.cx / 26 + 1) / 2, tm.tmHeight};
}

// Null without DS_SETFONT, which callers take as the sign to use the system base units.
HFONT template_font(const DialogTemplate& t) {
  return (t.style & DS_SETFONT) ? shared_font(t.face, t.point_size, t.weight, t.italic != 0, t.charset) : nullptr;
}

LRESULT dlg_code(HWND hwnd, WPARAM wparam = 0, LPARAM lparam = 0) {
  return SendMessageW(hwnd, WM_GETDLGCODE, wparam, lparam);
}

// A focus outside the dialog is not recorded, so the control saved earlier stays the one to return
// to.
void save_focus(HWND dlg) {
  HWND f = GetFocus();
  if (!f || !IsChild(dlg, f)) return;
  if (auto st = dialog_state(dlg)) st->saved_focus = f;
}

// Tries the saved control first, then leaves a focus that is already inside the dialog alone, and
// last takes the first tab stop. The saved control gets a plain SetFocus, so returning to an edit
// does not select its text again.
void restore_focus(HWND dlg) {
  auto st = dialog_state(dlg);
  if (!st) return;
  HWND f = st->saved_focus;
  if (f && IsWindow(f) && IsChild(dlg, f) && IsWindowEnabled(f)) {
    SetFocus(f);
    return;
  }
  HWND focus = GetFocus();
  if (focus && IsChild(dlg, focus)) return;
  if (HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE)) set_dialog_focus(first);
}

// Takes a snapshot, so callers can send messages to the windows afterwards without following
// sibling links that those messages may change.
std::vector<HWND> direct_children(HWND hwnd) {
  std::vector<HWND> out;
  for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
  return out;
}

// The controls of a dialog in tab order: child dialogs that hold controls of
// their own (WS_EX_CONTROLPARENT) are entered while they are visible.
void flatten(HWND parent, std::vector<HWND>& out) {
  for (HWND c : direct_children(parent)) {
    const auto ex = static_cast<DWORD>(GetWindowLongPtrW(c, GWL_EXSTYLE));
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(c, GWL_STYLE));
    if ((ex & WS_EX_CONTROLPARENT) && (style & WS_VISIBLE)) {
      // A disabled container drops out with everything in it. A hidden one is listed as a single
      // entry, which can_take_focus then refuses.
      if (!(style & WS_DISABLED)) flatten(c, out);
    } else {
      out.push_back(c);
    }
  }
}

// The dialog manager looks at the control's own styles: a dialog that is not
// shown yet still has an order of controls.
bool can_take_focus(HWND hwnd) {
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// The push buttons styled as the default among the dialog's controls.
std::vector<HWND> default_styled_buttons(HWND dlg) {
  std::vector<HWND> all, out;
  flatten(dlg, all);
  for (HWND c : all)
    if (dlg_code(c) & DLGC_DEFPUSHBUTTON) out.push_back(c);
  return out;
}

// Direct children win over nested ones. The deeper search uses flatten, so it does not see
// controls inside a hidden or disabled container.
HWND find_item_deep(HWND dlg, int id) {
  if (HWND h = GetDlgItem(dlg, id)) return h;
  std::vector<HWND> all;
  flatten(dlg, all);
  for (HWND c : all)
    if (GetDlgCtrlID(c) == id) return c;
  return nullptr;
}

// BM_SETSTYLE replaces the button's type, so callers first make sure through WM_GETDLGCODE that
// the window is a push button.
void set_button_default(HWND button, bool is_default) {
  SendMessageW(button, BM_SETSTYLE, is_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

// Moving the focus onto a push button makes it the default; moving it onto
// anything else gives the dialog's own default back its look.
void follow_default_button(HWND dlg, HWND target) {
  // For example, with OK as the default, tabbing to Apply moves the look to Apply, and tabbing on
  // to an edit gives it back to OK. A target that already has the default look changes nothing.
  // The stored default_id is not touched here.
  const LRESULT code = dlg_code(target);
  if (code & DLGC_UNDEFPUSHBUTTON) {
    for (HWND b : default_styled_buttons(dlg)) set_button_default(b, false);
    set_button_default(target, true);
  } else if (!(code & DLGC_DEFPUSHBUTTON)) {
    // Asked before any look is cleared: without a stored default_id, DM_GETDEFID answers from the
    // buttons that are styled as default at that moment.
    const LRESULT def = SendMessageW(dlg, DM_GETDEFID, 0, 0);
    HWND def_button = HIWORD(def) == DC_HASDEFID ? find_item_deep(dlg, LOWORD(def)) : nullptr;
    for (HWND b : default_styled_buttons(dlg))
      if (b != def_button) set_button_default(b, false);
    if (def_button && (dlg_code(def_button) & DLGC_UNDEFPUSHBUTTON)) set_button_default(def_button, true);
  }
}

void next_dialog_control(HWND dlg, WPARAM wparam, LPARAM lparam) {
  HWND target;
  // The low word of lparam picks the meaning of wparam: nonzero makes it the handle of the control
  // to go to, zero makes it a direction, where nonzero means backwards.
  if (LOWORD(static_cast<DWORD_PTR>(lparam))) {
    target = reinterpret_cast<HWND>(wparam);
  } else {
    HWND focus = GetFocus();
    // A focus outside the dialog counts as none, so the search starts at the first tab stop, or at
    // the last when going back.
    if (focus && !IsChild(dlg, focus)) focus = nullptr;
    target = GetNextDlgTabItem(dlg, focus, wparam != 0);
  }
  if (!target || !IsWindow(target)) return;
  set_dialog_focus(target);
  follow_default_button(dlg, target);
}

// Runs when the dialog procedure returned 0 for a message, or when there is none. Messages without
// a case here go on to DefWindowProcW.
LRESULT default_dialog_processing(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto st = dialog_state(dlg);
  switch (msg) {
    case WM_ERASEBKGND: {
      // The dialog's own brush (WM_CTLCOLORDLG), else the face colour.
      auto brush = reinterpret_cast<HBRUSH>(SendMessageW(dlg, WM_CTLCOLORDLG, wparam, reinterpret_cast<LPARAM>(dlg)));
      RECT r{};
      GetClientRect(dlg, &r);
      FillRect(reinterpret_cast<HDC>(wparam), &r, brush ? brush : GetSysColorBrush(COLOR_3DFACE));
      return 1;
    }
    case WM_SHOWWINDOW:
      // The dialog is being hidden: the focus is noted now, while it may still be on one of the
      // controls.
      if (!wparam) save_focus(dlg);
      return DefWindowProcW(dlg, msg, wparam, lparam);
    case WM_ACTIVATE:
      if (LOWORD(wparam) != WA_INACTIVE)
        restore_focus(dlg);
      else
        save_focus(dlg);
      // DefWindowProcW is left out on purpose, since its WM_ACTIVATE would put the focus on the
      // dialog window and not on a control.
      return 0;
    case WM_SETFOCUS: restore_focus(dlg); return 0;
    case WM_CLOSE: {
      // Closing turns into a Cancel command, where DefWindowProcW would destroy the window. A
      // disabled Cancel button blocks it; a dialog with no such button still gets the command,
      // with a null handle.
      HWND cancel = GetDlgItem(dlg, IDCANCEL);
      if (!cancel || IsWindowEnabled(cancel))
        PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case WM_NEXTDLGCTL: next_dialog_control(dlg, wparam, lparam); return 0;
    case DM_GETDEFID: {
      // An ended dialog reports no default, which makes Enter in IsDialogMessageW fall back to
      // IDOK.
      if (!st || st->ended) return 0;
      // The stored id comes first, so a default look that has moved along with the focus does not
      // change the answer.
      if (st->default_id) return MAKELRESULT(static_cast<WORD>(st->default_id), DC_HASDEFID);
      auto buttons = default_styled_buttons(dlg);
      if (!buttons.empty()) return MAKELRESULT(static_cast<WORD>(GetDlgCtrlID(buttons.front())), DC_HASDEFID);
      return 0;
    }
    case DM_SETDEFID: {
      if (!st) return FALSE;
      HWND next = find_item_deep(dlg, static_cast<int>(wparam));
      for (HWND b : default_styled_buttons(dlg))
        if (b != next) set_button_default(b, false);
      if (next && (dlg_code(next) & DLGC_UNDEFPUSHBUTTON)) set_button_default(next, true);
      // Stored even when no control has this id. Storing 0 returns DM_GETDEFID to looking for the
      // first button with the default look.
      st->default_id = static_cast<int>(wparam);
      return TRUE;
    }
    case DM_REPOSITION: return 0;
    case WM_GETFONT: return st ? reinterpret_cast<LRESULT>(st->font) : 0;
    case WM_SETFONT:
      if (st) st->font = reinterpret_cast<HFONT>(wparam);
      return 0;
    default: return DefWindowProcW(dlg, msg, wparam, lparam);
  }
}

// Messages whose answer is the dialog procedure's own return value rather
// than DWLP_MSGRESULT.
bool answers_directly(UINT msg) {
  return (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) || msg == WM_COMPAREITEM || msg == WM_VKEYTOITEM ||
         msg == WM_CHARTOITEM || msg == WM_QUERYDRAGICON || msg == WM_INITDIALOG;
}

// Templates registered by module and id, and the callbacks asked when no entry matches. The mutex
// guards both lists; entries own their bytes.
struct TemplateRegistry {
  std::mutex mu;
  struct Entry {
    HINSTANCE module;
    WORD id;
    std::vector<std::byte> bytes;
  };
  std::vector<Entry> entries;
  std::vector<DialogTemplateSource> sources;
};

TemplateRegistry& templates() {
  // Allocated once and never deleted, so that it is still usable while static objects are being
  // destroyed at exit.
  static auto* r = new TemplateRegistry;
  return *r;
}

}  // namespace

void set_dialog_focus(HWND control) {
  // The range 0 to -1 selects the whole text, so typing replaces it. DLGC_HASSETSEL marks the
  // controls that understand the message.
  if (dlg_code(control) & DLGC_HASSETSEL) SendMessageW(control, EM_SETSEL, 0, -1);
  SetFocus(control);
}

std::span<const std::byte> template_span(LPCDLGTEMPLATEW tmpl) {
  const auto* p = reinterpret_cast<const std::byte*>(tmpl);
  // A template in a global block is read no further than the block; the
  // OS's form takes a bare pointer, so elsewhere the template's own counts
  // and terminators bound the read, as they do on the OS.
  const DWORD saved = GetLastError();
  HGLOBAL block = GlobalHandle(tmpl);
  const SIZE_T size = block ? GlobalSize(block) : 0;
  SetLastError(saved);
  if (block && size) return {p, size};
  return {p, static_cast<size_t>(PTRDIFF_MAX / 2)};
}

// Creates the window hidden, attaches state, procedure and font, creates the controls in template
// order, sends WM_INITDIALOG and shows the dialog last. Code run by these messages may destroy the
// dialog, so IsWindow is asked again between steps, and null is returned once it is gone.
HWND create_dialog_from(const DialogTemplate& t, HINSTANCE instance, HWND owner, DLGPROC proc, LPARAM param,
                        WORD template_id) {
  DWORD style = t.style;
  DWORD ex_style = t.ex_style;
  // A dialog meant to sit inside another loses its caption. WS_EX_CONTROLPARENT is what flatten
  // looks for when it adds the inner controls to the outer tab order.
  if (style & DS_CONTROL) {
    style &= ~(WS_CAPTION | WS_SYSMENU);
    ex_style |= WS_EX_CONTROLPARENT;
  }
  if (style & DS_MODALFRAME) ex_style |= WS_EX_DLGMODALFRAME;
  if (owner && !IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }

  // Declared out here because class_name may point into it until CreateWindowExW has returned.
  std::u16string class_text;
  LPCWSTR class_name = WC_DIALOG;
  if (t.class_name.ordinal) {
    class_name = MAKEINTATOM(*t.class_name.ordinal);
  } else if (!t.class_name.text.empty()) {
    class_text = t.class_name.text;
    class_name = class_text.c_str();
  }

  // The template places and sizes the client area in units of its font; the
  // frame goes around it.
  HFONT font = template_font(t);
  const SIZE units = font ? base_units_of(font) : kSystemBaseUnits;
  RECT frame{0, 0, du_x(units, t.cx), du_y(units, t.cy)};
  AdjustWindowRectEx(&frame, style, FALSE, ex_style);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  // frame.left and frame.top are zero or negative after the adjustment, which puts the client
  // area, not the frame, at the template's position. With a 3 pixel border and x at 20 pixels, the
  // window starts at 17.
  POINT pos{frame.left + du_x(units, t.x), frame.top + du_y(units, t.y)};
  if (style & DS_CENTER) {
    pos = POINT{(kScreenWidth - width) / 2, (kScreenHeight - height) / 2};
  } else if (owner && !(style & (WS_CHILD | DS_ABSALIGN))) {
    // A popup's position is relative to the owner's client area and must become a screen position.
    // A child's is already relative to its parent, and DS_ABSALIGN means screen coordinates.
    ClientToScreen(owner, &pos);
  }

  // WS_VISIBLE is held back so that the dialog does not appear before its controls exist and
  // WM_INITDIALOG has run.
  HWND dlg = CreateWindowExW(ex_style, class_name, t.title.c_str(), style & ~WS_VISIBLE, pos.x, pos.y, width, height,
                             owner, nullptr, instance, reinterpret_cast<LPVOID>(param));
  if (!dlg) return nullptr;
  {
    Lock lk(sys().mu);
    auto w = find_locked(dlg);
    if (!w) return nullptr;
    // Replaces the state that DefDlgProcW may have made while handling the creation messages, so
    // nothing stored during creation carries over.
    w->dialog = std::make_shared<DialogState>();
    w->dialog->base_units = units;
    if (template_id) w->id = template_id;
  }
  // Set after the window exists, so the procedure does not see WM_NCCREATE or WM_CREATE. The
  // messages sent from here on reach it.
  SetWindowLongPtrW(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));

  if (font) {
    // Stored directly as well, because a procedure that handles WM_SETFONT itself would keep the
    // default processing from recording the font.
    if (auto st = dialog_state(dlg)) st->font = font;
    SendMessageW(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }

  for (const auto& item : t.items) {
    if (!IsWindow(dlg)) return nullptr;
    std::u16string cls_text, title;
    LPCWSTR cls = nullptr;
    if (item.class_name.ordinal) {
      cls_text = std::u16string(system_class_for_ordinal(*item.class_name.ordinal));
    } else {
      cls_text = item.class_name.text;
    }
    cls = cls_text.c_str();
    if (item.title.ordinal) {
      // The OS hands a picture's ordinal to the control as its window name.
      title = {static_cast<char16_t>(0xFFFF), static_cast<char16_t>(*item.title.ordinal)};
    } else {
      title = item.title.text;
    }
    // Classic items carry a 16-bit id; 0xFFFF is the -1 of unnamed statics.
    const LONG_PTR id = t.extended ? static_cast<LONG_PTR>(static_cast<LONG>(item.id))
                                   : (item.id == 0xFFFF ? -1 : static_cast<LONG_PTR>(item.id));
    std::vector<std::byte> data;
    if (!item.creation_data.empty()) {
      // The control gets a 16-bit length and then the data, and the length does not count itself:
      // 4 bytes of data make a block of 6 that begins 04 00. The block lives only for this round
      // of the loop, so a control must copy what it wants to keep.
      data.resize(2 + item.creation_data.size());
      store_le<uint16_t>(data.data(), static_cast<uint16_t>(item.creation_data.size()));
      std::copy(item.creation_data.begin(), item.creation_data.end(), data.begin() + 2);
    }
    HWND ctl =
        cls_text.empty()
            ? nullptr
            : CreateWindowExW(item.ex_style | WS_EX_NOPARENTNOTIFY, cls, title.c_str(), item.style | WS_CHILD,
                              du_x(units, item.x), du_y(units, item.y), du_x(units, item.cx), du_y(units, item.cy), dlg,
                              reinterpret_cast<HMENU>(id), instance, data.empty() ? nullptr : data.data());
    if (!ctl) {
      // With DS_NOFAILCREATE a control that cannot be made is skipped. Otherwise the whole dialog
      // is taken down, and the error is read first because DestroyWindow may change it. An empty
      // class name can fail with no error set, so one is supplied.
      if (t.style & DS_NOFAILCREATE) continue;
      const DWORD err = GetLastError();
      if (IsWindow(dlg)) DestroyWindow(dlg);
      SetLastError(err ? err : ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    if (font) SendMessageW(ctl, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The template's default push button is the dialog's default (DM_GETDEFID).
    if (SendMessageW(ctl, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
      if (auto st = dialog_state(dlg)) st->default_id = static_cast<int>(id);
  }
  if (!IsWindow(dlg)) return nullptr;

  // The procedure receives the first tab stop in wParam. Returning nonzero lets the dialog manager
  // set the focus; returning 0 keeps the focus wherever the procedure put it.
  HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
  if (SendMessageW(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && IsWindow(dlg)) {
    // The procedure may have changed the controls: look again.
    if (HWND f = GetNextDlgTabItem(dlg, nullptr, FALSE)) set_dialog_focus(f);
  }
  if (!IsWindow(dlg)) return nullptr;
  auto st = dialog_state(dlg);
  // A dialog already ended during WM_INITDIALOG is not shown.
  if ((t.style & WS_VISIBLE) && st && !st->ended) ShowWindow(dlg, SW_SHOWNORMAL);
  return IsWindow(dlg) ? dlg : nullptr;
}

}  // namespace platform::win

using namespace platform::win;

// The dialog procedure sees each message first. If it returns 0 the default processing runs;
// otherwise its answer is either the return value itself or what it left in DWLP_MSGRESULT,
// depending on the message.
LRESULT DefDlgProcW(HWND dlg, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (!dialog_state(dlg)) {
    // A window of a dialog class made without the dialog manager.
    Lock lk(sys().mu);
    if (auto w = find_locked(dlg)) w->dialog = std::make_shared<DialogState>();
  }
  // A dialog class that kept fewer window bytes than DLGWINDOWEXTRA has no
  // procedure slot; the failed reads must not leak into the caller's error.
  const DWORD saved_error = GetLastError();
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dlg, DWLP_DLGPROC));
  // Cleared before each call, so that a procedure that returns TRUE without setting a result
  // answers 0 and not the result of an earlier message.
  SetWindowLongPtrW(dlg, DWLP_MSGRESULT, 0);
  SetLastError(saved_error);
  const INT_PTR handled = proc ? proc(dlg, msg, wparam, lparam) : 0;
  // The procedure may have destroyed the dialog, whose window bytes can then no longer be read.
  if (!IsWindow(dlg)) return handled;
  if (handled) return answers_directly(msg) ? handled : GetWindowLongPtrW(dlg, DWLP_MSGRESULT);
  return default_dialog_processing(dlg, msg, wparam, lparam);
}

// TRUE means the message is finished, since messages that are not dialog keys are translated and
// dispatched here. A caller must not dispatch it again. FALSE is for messages of windows outside
// the dialog.
BOOL IsDialogMessageW(HWND dlg, LPMSG msg) {
  if (!dlg || !msg || !msg->hwnd || (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd))) return FALSE;
  const bool keyboard = msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST;
  // The control is asked with the key message itself, so its answer can depend on the key.
  // DLGC_WANTMESSAGE bypasses all the dialog keys below.
  const LRESULT code = keyboard ? SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) : 0;
  if (keyboard && !(code & DLGC_WANTMESSAGE) && msg->message == WM_KEYDOWN) {
    switch (static_cast<int>(msg->wParam)) {
      case VK_TAB:
        // Leaves the switch, so the key is dispatched to the control like any other message.
        if (code & DLGC_WANTTAB) break;
        // GetKeyState is negative while the key is down, so Shift+Tab goes backwards.
        SendMessageW(dlg, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0 ? 1 : 0, 0);
        return TRUE;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN: {
        if (code & DLGC_WANTARROWS) break;
        const bool previous = msg->wParam == static_cast<WPARAM>(VK_LEFT) || msg->wParam == static_cast<WPARAM>(VK_UP);
        HWND next = GetNextDlgGroupItem(dlg, msg->hwnd, previous);
        if (next && next != msg->hwnd) {
          if (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
            // Moving onto an auto radio button chooses it, as a click would.
            SetFocus(next);
            if ((GetWindowLongPtrW(next, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON &&
                SendMessageW(next, BM_GETCHECK, 0, 0) != BST_CHECKED)
              SendMessageW(next, BM_CLICK, 0, 0);
          } else {
            // The 1 in lparam says that wparam is a window handle.
            SendMessageW(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), 1);
          }
        }
        return TRUE;
      }
      case VK_ESCAPE:
      case VK_CANCEL: {
        // A disabled Cancel button suppresses the command, yet the key is still consumed.
        HWND cancel = GetDlgItem(dlg, IDCANCEL);
        if (!cancel || IsWindowEnabled(cancel))
          SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return TRUE;
      }
      case VK_RETURN:
      case VK_EXECUTE: {
        int id;
        // A focused button with the default look is pressed itself. Otherwise the dialog's default
        // id is used, and IDOK if it has none. A disabled button gets no command, while an id
        // without a control is still reported, with a null handle.
        if (code & DLGC_DEFPUSHBUTTON) {
          id = GetDlgCtrlID(msg->hwnd);
        } else {
          const LRESULT def = SendMessageW(dlg, DM_GETDEFID, 0, 0);
          id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
        }
        HWND button = find_item_deep(dlg, id);
        if (!button || IsWindowEnabled(button))
          SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
        return TRUE;
      }
      default: break;
    }
  }
  TranslateMessage(msg);
  DispatchMessageW(msg);
  return TRUE;
}

HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND owner, DLGPROC proc, LPARAM param) {
  if (!tmpl) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return platform::create_dialog(template_span(tmpl), instance, owner, proc, param);
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  auto bytes = platform::find_dialog_template(instance, name);
  if (!bytes) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // Only a numeric name can become the dialog's window id; a template found by a string name
  // passes 0, which leaves the id alone.
  return platform::create_dialog(*bytes, instance, owner, proc, param, IS_INTRESOURCE(name) ? resource_id_of(name) : 0);
}

// Uses the units measured when the dialog was created. With units of 8 by 16, the rectangle 7, 7,
// 50, 14 becomes 14, 14, 100, 28.
BOOL MapDialogRect(HWND dlg, LPRECT rect) {
  if (!rect || !IsWindow(dlg)) {
    SetLastError(rect ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto st = dialog_state(dlg);
  const SIZE units = st ? st->base_units : kSystemBaseUnits;
  rect->left = du_x(units, rect->left);
  rect->right = du_x(units, rect->right);
  rect->top = du_y(units, rect->top);
  rect->bottom = du_y(units, rect->bottom);
  return TRUE;
}

// The same numbers as kSystemBaseUnits; the two must stay equal.
LONG GetDialogBaseUnits() { return MAKELONG(8, 16); }

namespace platform {

SIZE dialog_base_units(const DialogTemplate& t) {
  HFONT font = win::template_font(t);
  return font ? win::base_units_of(font) : win::kSystemBaseUnits;
}

}  // namespace platform

// Walks the flattened tab order from control and wraps at the ends. A control that is not in that
// order, null included, is treated as no starting point.
HWND GetNextDlgTabItem(HWND dlg, HWND control, BOOL previous) {
  if (!IsWindow(dlg)) return nullptr;
  std::vector<HWND> all;
  flatten(dlg, all);
  auto eligible = [](HWND h) {
    return (GetWindowLongPtrW(h, GWL_STYLE) & WS_TABSTOP) && can_take_focus(h);
  };
  if (all.empty()) return nullptr;
  const auto n = static_cast<ptrdiff_t>(all.size());
  ptrdiff_t start = -1;
  for (ptrdiff_t i = 0; i < n; ++i)
    if (all[static_cast<size_t>(i)] == control) start = i;
  if (start < 0) {
    // No current control: the first (or last) one that takes the tab.
    if (previous) {
      for (ptrdiff_t i = n - 1; i >= 0; --i)
        if (eligible(all[static_cast<size_t>(i)])) return all[static_cast<size_t>(i)];
    } else {
      for (HWND h : all)
        if (eligible(h)) return h;
    }
    return nullptr;
  }
  const ptrdiff_t step = previous ? -1 : 1;
  for (ptrdiff_t k = 1; k < n; ++k) {
    // The second modulo keeps the index positive when going back: from 0 of 4, (0 - 1) % 4 is -1,
    // and adding 4 gives 3.
    HWND h = all[static_cast<size_t>(((start + step * k) % n + n) % n)];
    if (eligible(h)) return h;
  }
  // No other control qualifies, so the focus stays where it is.
  return control;
}

// A group starts at a sibling with WS_GROUP and ends before the next one. With the style on
// siblings 0 and 3 of 5, going forward from 2 wraps to 0. WS_TABSTOP does not matter here, and the
// starting control comes back when nothing else in the group can take the focus.
HWND GetNextDlgGroupItem(HWND dlg, HWND control, BOOL previous) {
  if (!IsWindow(dlg)) return nullptr;
  if (!control) return GetNextDlgTabItem(dlg, nullptr, previous);
  HWND parent = GetParent(control);
  auto sib = direct_children(parent ? parent : dlg);
  const auto n = static_cast<ptrdiff_t>(sib.size());
  ptrdiff_t at = -1;
  for (ptrdiff_t i = 0; i < n; ++i)
    if (sib[static_cast<size_t>(i)] == control) at = i;
  if (at < 0) return control;
  auto group_start = [&](ptrdiff_t i) { return (GetWindowLongPtrW(sib[static_cast<size_t>(i)], GWL_STYLE) & WS_GROUP) != 0; };
  ptrdiff_t first = at;
  while (first > 0 && !group_start(first)) --first;
  ptrdiff_t end = at + 1;
  while (end < n && !group_start(end)) ++end;
  const ptrdiff_t size = end - first;
  const ptrdiff_t step = previous ? -1 : 1;
  for (ptrdiff_t k = 1; k < size; ++k) {
    HWND h = sib[static_cast<size_t>(first + ((at - first + step * k) % size + size) % size)];
    if (can_take_focus(h)) return h;
  }
  return control;
}

namespace platform {

void register_dialog_template(HINSTANCE module, WORD id, std::vector<std::byte> bytes) {
  auto& r = templates();
  std::lock_guard lk(r.mu);
  // An earlier template with the same module and id is dropped, so a lookup finds the newest one.
  std::erase_if(r.entries, [&](const auto& e) { return e.module == module && e.id == id; });
  r.entries.push_back({module, id, std::move(bytes)});
}

void unregister_dialog_templates(HINSTANCE module) {
  auto& r = templates();
  std::lock_guard lk(r.mu);
  std::erase_if(r.entries, [&](const auto& e) { return e.module == module; });
}

void add_dialog_template_source(DialogTemplateSource source) {
  auto& r = templates();
  std::lock_guard lk(r.mu);
  r.sources.push_back(std::move(source));
}

// Registered templates win over sources, and a string name goes straight to the sources, which are
// asked in the order they were added. The bytes are returned as a copy, so a later registration
// cannot change them under the caller.
std::optional<std::vector<std::byte>> find_dialog_template(HINSTANCE module, LPCWSTR name) {
  std::vector<DialogTemplateSource> sources;
  {
    auto& r = templates();
    std::lock_guard lk(r.mu);
    if (IS_INTRESOURCE(name)) {
      for (const auto& e : r.entries)
        if (e.module == module && e.id == resource_id_of(name)) return e.bytes;
    }
    sources = r.sources;
  }
  // Sources run without the lock: they may load libraries.
  for (const auto& source : sources)
    if (auto bytes = source(module, name)) return bytes;
  return std::nullopt;
}

HWND create_dialog(std::span<const std::byte> tmpl, HINSTANCE instance, HWND owner, DLGPROC proc, LPARAM param,
                   WORD template_id) {
  auto t = parse_dialog_template(tmpl);
  if (!t) {
    // A template that does not parse leaves the parser's error as the last error.
    SetLastError(t.error().win32_code());
    return nullptr;
  }
  return win::create_dialog_from(*t, instance, owner, proc, param, template_id);
}

}  // namespace platform

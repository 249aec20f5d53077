// Scripted users: actions on controls as a user makes them, and reading what
// the controls show.
#include "controls_internal.h"

#include <platform/common_controls.h>
#include <platform/script.h>
#include <platform/text.h>

#include <algorithm>

namespace platform::script {
namespace {

using win::user_can_reach;

Error missing(int id) {
  return Error::win32(ERROR_CONTROL_ID_NOT_FOUND, "script: no control with id " + std::to_string(id));
}

// Searches depth first in z-order and stops at the first visible match. The first match of any
// kind is kept as well, because hidden pages of a dialog may repeat an id that the visible page
// uses.
void find_in(HWND parent, int id, HWND& visible, HWND& any) {
  for (HWND c = GetWindow(parent, GW_CHILD); c && !visible; c = GetWindow(c, GW_HWNDNEXT)) {
    if (GetDlgCtrlID(c) == id) {
      if (!any) any = c;
      if (IsWindowVisible(c)) visible = c;
    }
    if (!visible) find_in(c, id, visible, any);
  }
}

bool is_class(HWND hwnd, std::u16string_view name) { return iequals(win::class_name_of(hwnd), name); }

// The focus may sit in a child, as with the edit field inside a combo box.
bool has_focus_within(HWND hwnd) {
  HWND f = GetFocus();
  return f && (f == hwnd || IsChild(hwnd, f));
}

// A keyboard message as the keyboard sends it: queued for the focus window
// (the active window when nothing has the focus) and pumped, so that the
// dialog keyboard sees it first.
Status key_message(UINT msg, WPARAM wparam) {
  HWND target = GetFocus();
  if (!target) target = GetActiveWindow();
  if (!target) return Error::win32(ERROR_ACCESS_DENIED, "script: no window takes the keyboard");
  // The lParam of 1 is a repeat count of one.
  PostMessageW(target, msg, wparam, 1);
  pump_messages();
  return {};
}

// Holds the modifier keys down for its lifetime, so they come up again on every way out. Copying
// is forbidden because each copy would release the keys once more.
struct HeldModifiers {
  explicit HeldModifiers(Modifiers m) : m_(m) {
    if (m_.shift) set_key_state(VK_LSHIFT, true);
    if (m_.control) set_key_state(VK_LCONTROL, true);
    if (m_.alt) set_key_state(VK_LMENU, true);
  }
  ~HeldModifiers() {
    if (m_.shift) set_key_state(VK_LSHIFT, false);
    if (m_.control) set_key_state(VK_LCONTROL, false);
    if (m_.alt) set_key_state(VK_LMENU, false);
  }
  HeldModifiers(const HeldModifiers&) = delete;
  HeldModifiers& operator=(const HeldModifiers&) = delete;

 private:
  Modifiers m_;
};

// Succeeds only for a combo box whose list is open, and fills info with its parts for the caller.
Status combo_open(HWND combo, COMBOBOXINFO& info) {
  info = COMBOBOXINFO{};
  info.cbSize = sizeof info;
  if (!GetComboBoxInfo(combo, &info)) return Error::win32(ERROR_NOT_SUPPORTED, "script: not a combo box");
  if (!SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0))
    return Error::win32(ERROR_NOT_SUPPORTED, "script: the combo box's list is not open");
  return {};
}

// Looks the control up by id and runs f on it; f is not called when there is none.
template <class F>
Status with_control(HWND root, int id, F f) {
  HWND ctl = find_control(root, id);
  if (!ctl) return missing(id);
  return f(ctl);
}

}  // namespace

// Prefers a visible control. A hidden one is still returned, so that a caller can read it or be
// told why it cannot be reached.
HWND find_control(HWND root, int id) {
  HWND visible = nullptr, any = nullptr;
  if (IsWindow(root)) find_in(root, id, visible, any);
  return visible ? visible : any;
}

Status click(HWND control) {
  if (auto s = user_can_reach(control); !s) return s;
  auto c = control_of(control);
  Status s;
  if (c) {
    // A control implemented here knows what a click on it means, while any other window gets a
    // mouse click at the centre of its client area.
    s = c->user_click();
  } else {
    win::mouse_click(control, win::centre_of(win::client_of(control)));
  }
  pump_messages();
  return s;
}

// Reaches the state by clicking, as a user must, so the dialog sees the same notifications.
// Clicking stops as soon as the button shows the state.
Status set_check(HWND control, UINT state) {
  if (auto s = user_can_reach(control); !s) return s;
  if (!is_class(control, WC_BUTTONW)) return Error::win32(ERROR_NOT_SUPPORTED, "script: not a check box or radio button");
  const auto type = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE)) & BS_TYPEMASK;
  const bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
  if (radio && state == BST_UNCHECKED && SendMessageW(control, BM_GETCHECK, 0, 0) != BST_UNCHECKED)
    return Error::win32(ERROR_NOT_SUPPORTED, "script: a click cannot uncheck a radio button");
  // At most a full round of a three-state box.
  for (int i = 0; i < 3 && IsWindow(control); ++i) {
    if (static_cast<UINT>(SendMessageW(control, BM_GETCHECK, 0, 0)) == state) return {};
    if (auto s = click(control); !s) return s;
  }
  // The third click is not checked inside the loop. If the button is gone, its state cannot be
  // read and the call reports an error.
  if (IsWindow(control) && static_cast<UINT>(SendMessageW(control, BM_GETCHECK, 0, 0)) == state) return {};
  return Error::win32(ERROR_NOT_SUPPORTED, "script: the button did not take the state");
}

Status select_index(HWND control, int index) {
  if (auto s = user_can_reach(control); !s) return s;
  auto c = control_of(control);
  if (!c) return Error::win32(ERROR_NOT_SUPPORTED, "script: the window has no items");
  auto s = c->user_select(index);
  // Pumped before returning, so that posted consequences of the selection are done when the script
  // goes on.
  pump_messages();
  return s;
}

// Finds the first item whose text matches without regard to case, then selects it by its position.
Status select_text(HWND control, std::u16string_view text) {
  if (auto s = user_can_reach(control); !s) return s;
  auto c = control_of(control);
  if (!c) return Error::win32(ERROR_NOT_SUPPORTED, "script: the window has no items");
  const auto all = c->user_items();
  for (size_t i = 0; i < all.size(); ++i)
    if (iequals(all[i], text)) return select_index(control, static_cast<int>(i));
  return Error::win32(ERROR_NOT_FOUND, "script: no item \"" + to_utf8(text) + "\"");
}

Status deselect_index(HWND control, int index) {
  if (auto s = user_can_reach(control); !s) return s;
  auto c = control_of(control);
  if (!c) return Error::win32(ERROR_NOT_SUPPORTED, "script: the window has no items");
  auto s = c->user_deselect(index);
  pump_messages();
  return s;
}

Status focus(HWND control) {
  if (auto s = user_can_reach(control); !s) return s;
  // A focused control is left alone; a click on an edit field could move its caret or drop its
  // selection.
  if (has_focus_within(control)) return {};
  // An edit field is clicked, as a user would. Other controls get the focus directly, because a
  // click would also press a button or change an item.
  if (is_class(control, WC_EDITW))
    win::mouse_click(control, win::centre_of(win::client_of(control)));
  else
    SetFocus(control);
  pump_messages();
  // Checked after pumping, since a handler may have moved the focus elsewhere.
  if (!has_focus_within(control)) return Error::win32(ERROR_ACCESS_DENIED, "script: the control took no focus");
  return {};
}

Status type_text(HWND control, std::u16string_view text) {
  if (auto s = focus(control); !s) return s;
  // Each UTF-16 unit is sent as its own message to whatever has the focus at that moment. If a
  // handler moves the focus midway, the rest goes to the new window.
  for (char16_t c : text)
    if (auto s = key_message(WM_CHAR, c); !s) return s;
  return {};
}

Status replace_text(HWND control, std::u16string_view text) {
  if (auto s = focus(control); !s) return s;
  // Selecting everything as the user does before typing over it.
  SendMessageW(GetFocus(), EM_SETSEL, 0, -1);
  // Typing an empty text would send nothing and leave the old text, so the selection is deleted.
  // The null control means the present focus.
  if (text.empty()) return press_key(nullptr, VK_DELETE);
  // type_text asks for the focus again but returns early there, so the selection survives and the
  // first character replaces it.
  return type_text(control, text);
}

// Presses and releases one key with modifiers, in the given control or, for null, wherever the
// focus is.
Status press_key(HWND control, int vk, Modifiers mods) {
  if (control)
    if (auto s = focus(control); !s) return s;
  HeldModifiers held(mods);
  // The key state changes before the message goes out, so a handler that asks for it sees the key
  // down. It is reset before the failure check, leaving no key stuck.
  set_key_state(vk, true);
  auto down = key_message(mods.alt ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<WPARAM>(vk));
  set_key_state(vk, false);
  if (!down) return down;
  // The key goes up wherever the focus went meanwhile; a key that closed
  // the dialog goes up in no window.
  if (GetFocus() || GetActiveWindow()) return key_message(mods.alt ? WM_SYSKEYUP : WM_KEYUP, static_cast<WPARAM>(vk));
  return {};
}

Status click_column(HWND list, int column) {
  if (auto s = user_can_reach(list); !s) return s;
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  if (!header || !IsWindowVisible(header)) return Error::win32(ERROR_NOT_SUPPORTED, "script: the list shows no column headings");
  RECT r{};
  if (!SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r)))
    return Error::win32(ERROR_INVALID_INDEX, "script: no column " + std::to_string(column) + " in the list");
  // The item rectangle is in the header's own coordinates, so the click goes to the header and not
  // to the list.
  win::mouse_click(header, win::centre_of(r));
  pump_messages();
  return {};
}

Status drop_down(HWND combo) {
  if (auto s = user_can_reach(combo); !s) return s;
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  if (!GetComboBoxInfo(combo, &info)) return Error::win32(ERROR_NOT_SUPPORTED, "script: not a combo box");
  // A simple combo box shows its list permanently and so has an empty button rectangle.
  if (IsRectEmpty(&info.rcButton)) return Error::win32(ERROR_NOT_SUPPORTED, "script: a simple combo box has no list to open");
  // An open list is not clicked, since the click would close it.
  if (!SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) win::mouse_click(combo, win::centre_of(info.rcButton));
  pump_messages();
  if (!IsWindow(combo) || !SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0))
    return Error::win32(ERROR_ACCESS_DENIED, "script: the combo box did not open");
  return {};
}

// Moves the mouse over an item of an open list without clicking. The index must be within the
// list.
Status hover_item(HWND combo, int index) {
  COMBOBOXINFO info;
  if (auto s = combo_open(combo, info); !s) return s;
  auto list = control_as<win::ListBoxControl>(info.hwndList);
  if (!list || index < 0 || index >= list->count())
    return Error::win32(ERROR_INVALID_INDEX, "script: no item " + std::to_string(index) + " in the combo box");
  // Scrolling comes first, because it changes the rectangle that item_rect returns.
  list->ensure_visible(index);
  const POINT at = win::centre_of(list->item_rect(index));
  SendMessageW(info.hwndList, WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
  pump_messages();
  return {};
}

// Enter takes the highlighted item and Escape gives it up. A list that is not open is an error, so
// the key cannot reach the dialog's default or cancel button instead.
Status close_up(HWND combo, bool accept) {
  COMBOBOXINFO info;
  if (auto s = combo_open(combo, info); !s) return s;
  return press_key(combo, accept ? VK_RETURN : VK_ESCAPE);
}

Status help(HWND control) {
  if (auto s = user_can_reach(control); !s) return s;
  RECT r{};
  GetWindowRect(control, &r);
  HELPINFO hi{};
  hi.cbSize = sizeof hi;
  hi.iContextType = HELPINFO_WINDOW;
  hi.iCtrlId = GetDlgCtrlID(control);
  hi.hItemHandle = control;
  // In screen coordinates, as WM_HELP expects: the rectangle comes from GetWindowRect.
  hi.MousePos = win::centre_of(r);
  SendMessageW(control, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
  pump_messages();
  return {};
}

Status context_menu(HWND control) {
  if (auto s = user_can_reach(control); !s) return s;
  RECT r{};
  GetWindowRect(control, &r);
  const POINT at = win::centre_of(r);
  // The message carries a screen position in two 16-bit halves. The casts keep negative positions
  // on a monitor to the left: -10 travels as 0xFFF6.
  SendMessageW(control, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(control),
               MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
  pump_messages();
  return {};
}

// The forms that take an id find the control below root and pass it to the form above; an unknown
// id is an error.
Status click(HWND root, int id) {
  return with_control(root, id, [](HWND c) { return click(c); });
}
Status set_check(HWND root, int id, UINT state) {
  return with_control(root, id, [&](HWND c) { return set_check(c, state); });
}
Status select_index(HWND root, int id, int index) {
  return with_control(root, id, [&](HWND c) { return select_index(c, index); });
}
Status select_text(HWND root, int id, std::u16string_view text) {
  return with_control(root, id, [&](HWND c) { return select_text(c, text); });
}
Status type_text(HWND root, int id, std::u16string_view text) {
  return with_control(root, id, [&](HWND c) { return type_text(c, text); });
}
Status replace_text(HWND root, int id, std::u16string_view text) {
  return with_control(root, id, [&](HWND c) { return replace_text(c, text); });
}
Status press_key(HWND root, int id, int vk, Modifiers mods) {
  return with_control(root, id, [&](HWND c) { return press_key(c, vk, mods); });
}

std::u16string text(HWND control) {
  const int n = GetWindowTextLengthW(control);
  if (n <= 0) return {};
  // A masked edit is read as a user sees it: its mask character for each
  // character typed. Its text never reaches a script's output or a log.
  if (is_class(control, WC_EDITW))
    if (const auto mask = static_cast<char16_t>(SendMessageW(control, EM_GETPASSWORDCHAR, 0, 0)); mask != 0)
      return std::u16string(static_cast<size_t>(n), mask);
  // One unit more than the length, for the terminator. The string is then cut to what was really
  // copied, as the reported length may be larger.
  std::u16string s(static_cast<size_t>(n) + 1, u'\0');
  const int got = GetWindowTextW(control, s.data(), n + 1);
  s.resize(static_cast<size_t>(std::max(got, 0)));
  return s;
}

// A window with no control object gives an empty list, the same as a control with no items.
std::vector<std::u16string> items(HWND control) {
  auto c = control_of(control);
  return c ? c->user_items() : std::vector<std::u16string>{};
}

bool enabled(HWND control) { return IsWindowEnabled(control) != FALSE; }
bool visible(HWND control) { return IsWindowVisible(control) != FALSE; }

// Reads everything in one go. A window that does not exist gives the default values, so callers
// test exists first.
ControlState state(HWND control) {
  ControlState st;
  if (!IsWindow(control)) return st;
  st.exists = true;
  st.visible = visible(control);
  st.enabled = enabled(control);
  st.focused = has_focus_within(control);
  st.class_name = win::class_name_of(control);
  // Asked only of buttons, because the message has no meaning for other classes.
  if (iequals(st.class_name, WC_BUTTONW)) st.check = static_cast<UINT>(SendMessageW(control, BM_GETCHECK, 0, 0));
  if (auto c = control_of(control)) st.selection = c->user_selection();
  // Goes through text(), so a masked edit shows its mask here too.
  st.text = text(control);
  return st;
}

}  // namespace platform::script

// The base of control classes: the one window procedure they share, their
// registration, and the standard classes of the system.
#include "common_internal.h"

#include <platform/text.h>

#include <new>

namespace platform {

// Script actions fail with ERROR_NOT_SUPPORTED unless a control class overrides them, so a script
// learns that its step had no effect.
Status Control::user_click() {
  return Error::win32(ERROR_NOT_SUPPORTED, "script: a click does nothing on this control");
}
Status Control::user_select(int) { return Error::win32(ERROR_NOT_SUPPORTED, "script: this control has no items"); }
Status Control::user_deselect(int) {
  return Error::win32(ERROR_NOT_SUPPORTED, "script: this control cannot deselect an item");
}

LRESULT Control::default_proc(UINT msg, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(hwnd_, msg, wparam, lparam);
}

int Control::id() const { return GetDlgCtrlID(hwnd_); }
DWORD Control::style() const { return static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)); }
HWND Control::parent() const { return GetParent(hwnd_); }
bool Control::enabled() const { return IsWindowEnabled(hwnd_) != FALSE; }

// WM_COMMAND has 16 bits for the id, so an id of -1 reaches the parent as 0xFFFF. The send is
// synchronous: the parent's handler has run, and may have destroyed this control, by the time this
// returns.
void Control::notify_parent(WORD code) const {
  if (HWND p = parent())
    SendMessageW(p, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id()), code), reinterpret_cast<LPARAM>(hwnd_));
}

// The parent gets a pointer to the caller's header, so a larger structure that begins with an
// NMHDR travels whole and the parent can write answers into it. Without a parent the answer is 0.
LRESULT Control::notify_parent(NMHDR& header, UINT code) const {
  header.hwndFrom = hwnd_;
  header.idFrom = static_cast<UINT_PTR>(id());
  header.code = code;
  HWND p = parent();
  return p ? SendMessageW(p, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header)) : 0;
}

// The brush the parent returns is dropped; what it sets on dc, such as the text colour, is what
// the caller gets.
void Control::ask_parent_colours(UINT msg, HDC dc) const {
  if (HWND p = parent()) SendMessageW(p, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd_));
}

ATOM register_control_class(ControlClass cls) {
  if (cls.name.empty() || !cls.create) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto& s = win::sys();
  win::Lock lk(s.mu);
  return win::add_class_locked(s, win::class_from_control(std::move(cls)));
}

// The shared pointer keeps the control alive after the lock is released, even if the window is
// destroyed meanwhile. It is null for an unknown window and for one without a control object.
std::shared_ptr<Control> control_of(HWND hwnd) {
  win::Lock lk(win::sys().mu);
  auto w = win::find_locked(hwnd);
  return w ? w->control : nullptr;
}

}  // namespace platform

namespace platform::win {

// make_control carries the factory over to control_window_proc, which calls it when a window of
// the class gets its WM_NCCREATE.
std::shared_ptr<WindowClass> class_from_control(ControlClass cls) {
  auto c = std::make_shared<WindowClass>();
  c->name = std::move(cls.name);
  c->style = cls.class_style;
  c->proc = &control_window_proc;
  c->window_extra = cls.window_extra;
  c->cursor = cls.cursor;
  c->background = cls.background;
  c->system = true;
  c->make_control = std::move(cls.create);
  return c;
}

// A control object lives from its window's WM_NCCREATE to its WM_NCDESTROY. The lock covers just
// the lookups and is released before the factory or on_message runs, as both can call back into
// the window system. The local shared pointer keeps the object alive if a nested message destroys
// the window.
LRESULT control_window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  std::shared_ptr<Control> control;
  std::function<std::unique_ptr<Control>(HWND, const CREATESTRUCTW&)> make;
  {
    Lock lk(sys().mu);
    auto w = find_locked(hwnd);
    if (!w) return 0;
    control = w->control;
    if (!control && msg == WM_NCCREATE && w->cls) make = w->cls->make_control;
  }
  try {
    if (!control) {
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      // Messages that come before WM_NCCREATE have no object to go to yet and take the default
      // path.
      if (msg != WM_NCCREATE || !make || !cs) return DefWindowProcW(hwnd, msg, wparam, lparam);
      control = make(hwnd, *cs);
      if (!control) return FALSE;
      Lock lk(sys().mu);
      // Stored before on_message sees WM_NCCREATE, so that messages sent from inside that handler
      // reach this same object.
      if (auto w = find_locked(hwnd)) w->control = control;
    }
    const LRESULT r = control->on_message(msg, wparam, lparam);
    if (msg == WM_NCDESTROY) {
      Lock lk(sys().mu);
      // This drops the window's reference only; the local one still holds the object, so its
      // destructor runs on return, after the lock is released.
      if (auto w = find_locked(hwnd)) w->control.reset();
    }
    return r;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return msg == WM_NCCREATE ? FALSE : 0;
  }
}

void register_standard_classes(System& s) {
  Lock lk(s.mu);
  auto desktop = std::make_shared<WindowClass>();
  desktop->name = u"#32769";
  desktop->atom = 0x8001;
  desktop->proc = &DefWindowProcW;
  desktop->system = true;
  add_class_locked(s, desktop);
  // The desktop window, if it is already there, was made before its class, so the link and the
  // window count are set by hand.
  if (auto d = find_locked(s.desktop)) {
    d->cls = desktop;
    ++desktop->windows;
  }

  auto dialog = std::make_shared<WindowClass>();
  dialog->name = u"#32770";
  dialog->atom = kDialogClassAtom;
  dialog->style = CS_DBLCLKS | CS_SAVEBITS;
  dialog->proc = &DefDlgProcW;
  dialog->window_extra = DLGWINDOWEXTRA;
  dialog->system = true;
  add_class_locked(s, dialog);

  for (auto make : {&button_class, &static_class, &edit_class, &list_box_class, &combo_list_class, &combo_box_class,
                    &tab_control_class, &up_down_class, &trackbar_class, &tooltip_class, &list_view_class,
                    &header_class, &progress_bar_class})
    add_class_locked(s, class_from_control(make()));
}

}  // namespace platform::win

namespace platform::win {

RECT client_of(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  return r;
}

POINT centre_of(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The key state changes before each message, so that a handler asking GetKeyState sees what the
// message says. The button-down handler may destroy the window, hence the check before the
// button-up.
void mouse_click(HWND hwnd, POINT at, WPARAM extra) {
  const LPARAM where = MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y));
  set_key_state(VK_LBUTTON, true);
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON | extra, where);
  set_key_state(VK_LBUTTON, false);
  if (IsWindow(hwnd)) SendMessageW(hwnd, WM_LBUTTONUP, extra, where);
}

void send_draw_item(HWND owner, HWND control, DRAWITEMSTRUCT& dis) {
  const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  HGDIOBJ old = font && dis.hDC ? SelectObject(dis.hDC, font) : nullptr;
  SendMessageW(owner, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
  if (old) SelectObject(dis.hDC, old);
}

// The structure is taken by value: the hDC filled in here, released at the end, does not show in
// the caller's copy.
void draw_item_now(HWND owner, DRAWITEMSTRUCT dis) {
  if (!owner || !IsWindowVisible(dis.hwndItem)) return;
  dis.hDC = GetDC(dis.hwndItem);
  send_draw_item(owner, dis.hwndItem, dis);
  ReleaseDC(dis.hwndItem, dis.hDC);
}

bool item_starts_with(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && iequals(text.substr(0, prefix.size()), prefix);
}

bool item_equals(std::u16string_view a, std::u16string_view b) { return iequals(a, b); }

int item_compare(std::u16string_view a, std::u16string_view b) { return icompare(a, b); }

// IsWindowVisible already takes the ancestors into account, but IsWindowEnabled looks at one
// window. The loop therefore climbs to the desktop, so that a control in a disabled dialog is
// refused too.
Status user_can_reach(HWND hwnd) {
  if (!IsWindow(hwnd)) return Error::win32(ERROR_INVALID_WINDOW_HANDLE, "script: no such window");
  if (!IsWindowVisible(hwnd)) return Error::win32(ERROR_ACCESS_DENIED, "script: the control is hidden");
  for (HWND h = hwnd; h && h != GetDesktopWindow(); h = GetAncestor(h, GA_PARENT))
    if (!IsWindowEnabled(h)) return Error::win32(ERROR_ACCESS_DENIED, "script: the control is disabled");
  return {};
}

}  // namespace platform::win

// Creating and destroying windows, their long values, relations and text.
#include "window_system.h"

#include <platform/text.h>

#include <algorithm>
#include <cstring>

namespace platform::win {
namespace {

// True only for the moment of the call. Code here asks again after sending messages, since a
// handler may have destroyed the window.
bool alive(HWND hwnd) {
  Lock lk(sys().mu);
  return find_locked(hwnd) != nullptr;
}

// WM_PARENTNOTIFY goes up the chain of parents until a top-level window, or a
// window that asked for no notifications, is reached.
void notify_parents(HWND hwnd, WORD event, LONG_PTR id) {
  // The lock covers each lookup but not the send, because handlers call back into this API.
  HWND cur = hwnd;
  for (;;) {
    HWND parent;
    {
      Lock lk(sys().mu);
      auto w = find_locked(cur);
      if (!w || !(w->style & WS_CHILD) || (w->ex_style & WS_EX_NOPARENTNOTIFY)) return;
      parent = w->parent;
    }
    // Every ancestor hears of the original window, not of the one just below it: for a button in a
    // panel in a frame, both panel and frame get the button's handle.
    SendMessageW(parent, WM_PARENTNOTIFY, MAKEWPARAM(event, static_cast<WORD>(id)), reinterpret_cast<LPARAM>(hwnd));
    cur = parent;
  }
}

// Takes the window out of every table. Its objects go when the last
// procedure still running on it lets go of them.
void remove_window(HWND hwnd) {
  std::shared_ptr<Window> doomed;
  auto& s = sys();
  Lock lk(s.mu);
  doomed = find_locked(hwnd);
  if (!doomed) return;
  // The links others hold to this window go before its handle does: the parent's child list here,
  // the owner fields next.
  if (auto p = find_locked(doomed->parent)) std::erase(p->children, hwnd);
  for (const auto& [handle, w] : s.windows.snapshot())
    if (w->owner == hwnd) w->owner = nullptr;
  s.windows.remove(hwnd);
  if (doomed->cls) --doomed->cls->windows;
  kill_timers_of_locked(hwnd);
  drop_thread_state_locked(hwnd);
  // The last reference may be dropped here, so the lock is released first; the window's
  // destruction must not run under it.
  lk.unlock();
  doomed.reset();
}

// A copy, so callers can send messages while walking it even if handlers change the real list. A
// window that is gone gives an empty one.
std::vector<HWND> children_of(HWND hwnd) {
  Lock lk(sys().mu);
  auto w = find_locked(hwnd);
  return w ? w->children : std::vector<HWND>{};
}

std::vector<HWND> owned_by(HWND hwnd) {
  std::vector<HWND> out;
  Lock lk(sys().mu);
  // Only the desktop's children are searched, since creation gives owners to top-level windows
  // alone.
  auto desktop = find_locked(sys().desktop);
  for (HWND h : desktop->children)
    if (auto w = find_locked(h); w && w->owner == hwnd) out.push_back(h);
  return out;
}

// Marks the window as going; false when it already is.
bool start_destroying(HWND hwnd) {
  // Test and set happen under one lock, so a window is marked by one caller only and its teardown
  // is not started twice.
  Lock lk(sys().mu);
  auto w = find_locked(hwnd);
  if (!w || w->destroying) return false;
  w->destroying = true;
  return true;
}

// WM_DESTROY top down: the window, then its children, each after the
// windows it owns are gone.
void send_destroy(HWND hwnd) {
  // Owned windows go through the whole of DestroyWindow, including WM_NCDESTROY, before this one
  // hears WM_DESTROY.
  for (HWND o : owned_by(hwnd)) DestroyWindow(o);
  SendMessageW(hwnd, WM_DESTROY, 0, 0);
  // The children are listed after WM_DESTROY was handled, so any the handler destroyed itself are
  // no longer visited.
  for (HWND c : children_of(hwnd))
    if (start_destroying(c)) send_destroy(c);
}

// WM_NCDESTROY bottom up: the children before their parent.
void send_ncdestroy(HWND hwnd) {
  for (HWND c : children_of(hwnd)) send_ncdestroy(c);
  // The handlers of the children have run by now, so the window is looked up again before it is
  // sent anything.
  if (!alive(hwnd)) return;
  SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
  remove_window(hwnd);
}

// A window whose WM_NCCREATE refused: it only hears WM_NCDESTROY.
void abandon_window(HWND hwnd) {
  // With the mark set, a DestroyWindow call from the WM_NCDESTROY handler returns at once instead
  // of starting a second teardown.
  start_destroying(hwnd);
  SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
  remove_window(hwnd);
}

bool read_extra(const Window& w, int index, size_t size, void* out) {
  // The index is a byte offset and the whole value must fit: with 8 extra bytes, 8 fit at offset 0
  // but not at 4. Negatives are refused before the cast, as -4 would become a huge number whose
  // sum with 8 wraps round to 4.
  if (index < 0 || static_cast<size_t>(index) + size > w.extra.size()) return false;
  std::memcpy(out, w.extra.data() + index, size);
  return true;
}

bool write_extra(Window& w, int index, size_t size, const void* in) {
  if (index < 0 || static_cast<size_t>(index) + size > w.extra.size()) return false;
  // Copied bytewise, so the offset need not be aligned for the value's type.
  std::memcpy(w.extra.data() + index, in, size);
  return true;
}

LONG_PTR set_style(HWND hwnd, int index, DWORD value) {
  DWORD old;
  {
    // The lock is taken twice, around the read and around the write, so that neither style message
    // is sent while it is held.
    Lock lk(sys().mu);
    auto w = find_locked(hwnd);
    if (!w) return 0;
    old = index == GWL_STYLE ? w->style : w->ex_style;
  }
  STYLESTRUCT ss{old, value};
  // The handler may edit styleNew, and the edited value is the one stored below.
  SendMessageW(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
  {
    Lock lk(sys().mu);
    // The window may have been destroyed while handling WM_STYLECHANGING, so the earlier pointer
    // is not reused.
    auto w = find_locked(hwnd);
    if (!w) return static_cast<LONG_PTR>(old);
    (index == GWL_STYLE ? w->style : w->ex_style) = ss.styleNew;
  }
  SendMessageW(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
  return static_cast<LONG_PTR>(old);
}

bool class_matches(const Window& w, LPCWSTR class_name) {
  // No name matches every class. A name can also be an atom packed into the pointer, which is
  // compared as a number and must not be read as text.
  if (!class_name) return true;
  if (!w.cls) return false;
  if (IS_INTRESOURCE(class_name)) return w.cls->atom == resource_id_of(class_name);
  return iequals(w.cls->name, class_name);
}

// Lists each child directly before its own descendants: A with a child A1, then B, gives A, A1, B.
void enum_descendants(HWND parent, std::vector<HWND>& out) {
  for (HWND c : children_of(parent)) {
    out.push_back(c);
    enum_descendants(c, out);
  }
}

}  // namespace
}  // namespace platform::win

using namespace platform::win;

HWND CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  auto& s = sys();
  auto cls = find_class(class_name, instance);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  HWND hwnd;
  {
    Lock lk(s.mu);
    HWND parent_h = s.desktop;
    HWND owner_h = nullptr;
    // Naming the desktop as parent is the same as naming none.
    if (parent && parent != s.desktop) {
      if (!find_locked(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
      // Without WS_CHILD the given window becomes the owner, and a child given there is replaced
      // by its top-level window, so owners are top-level here.
      if (style & WS_CHILD)
        parent_h = parent;
      else
        owner_h = top_level_locked(parent);
    } else if (style & WS_CHILD) {
      SetLastError(ERROR_TLW_WITH_WSCHILD);
      return nullptr;
    }
    const bool top = parent_h == s.desktop;
    // A default x also overrides y, and a default width overrides the height, whatever the caller
    // passed for them.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) {
      width = top ? 640 : 0;
      height = top ? 480 : 0;
    }
    auto w = std::make_shared<Window>();
    w->cls = cls;
    w->thread = this_thread();
    w->proc = cls->proc;
    // WS_VISIBLE comes with the ShowWindow at the end of creation, as on the OS.
    w->style = style & ~WS_VISIBLE;
    w->ex_style = ex_style;
    w->parent = parent_h;
    w->owner = owner_h;
    // Negative sizes become zero, so the rectangle is never inverted.
    w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    // The menu argument doubles as the control's identifier, which GWLP_ID later returns.
    w->id = reinterpret_cast<LONG_PTR>(menu);
    w->instance = instance;
    w->extra.assign(static_cast<size_t>(cls->window_extra), 0);
    w->handle = s.windows.add(w);
    auto p = find_locked(parent_h);
    // Child lists run from the top of the z-order down. A new top-level window goes on top, a new
    // child at the bottom, so GW_HWNDPREV on a new child finds the sibling created before it.
    if (top)
      p->children.insert(p->children.begin(), w->handle);
    else
      p->children.push_back(w->handle);
    ++cls->windows;
    hwnd = w->handle;
  }

  // The handlers see the style as the caller gave it, WS_VISIBLE included, although the window
  // itself does not have that bit yet.
  CREATESTRUCTW cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), window_name,
                   class_name, ex_style};
  // A zero answer refuses creation. The window has not seen WM_CREATE, so it is dropped without a
  // WM_DESTROY.
  if (!SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    if (alive(hwnd)) abandon_window(hwnd);
    return nullptr;
  }
  // A handler can destroy the window and still report success, so this is checked after each of
  // the two creation messages.
  if (!alive(hwnd)) return nullptr;
  // Here -1 refuses, and the window goes through the full DestroyWindow.
  if (SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (!alive(hwnd)) return nullptr;
  RECT client{};
  GetClientRect(hwnd, &client);
  SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
  POINT origin{0, 0};
  // Turns the client area's corner into the parent's coordinates, which WM_MOVE carries.
  MapWindowPoints(hwnd, GetAncestor(hwnd, GA_PARENT), &origin, 1);
  SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
  if (style & WS_CHILD && !(ex_style & WS_EX_NOPARENTNOTIFY))
    notify_parents(hwnd, static_cast<WORD>(WM_CREATE), reinterpret_cast<LONG_PTR>(menu));
  if ((style & WS_VISIBLE) && alive(hwnd)) ShowWindow(hwnd, SW_SHOW);
  return alive(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
  auto& s = sys();
  DWORD style = 0, ex_style = 0;
  LONG_PTR id = 0;
  {
    Lock lk(s.mu);
    auto w = find_locked(hwnd);
    // The desktop is the root of every child list and cannot be destroyed.
    if (!w || hwnd == s.desktop) {
      SetLastError(w ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    // Only the thread that created a window may destroy it, so its last messages run where its
    // others did.
    if (w->thread != this_thread()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    // Asked again while it goes (from its own WM_DESTROY, say): it is going.
    if (w->destroying) return TRUE;
    w->destroying = true;
    // Copied while the lock is held, for use after it is released.
    style = w->style;
    ex_style = w->ex_style;
    id = w->id;
  }
  // The parents are told first, while the window and its children still exist and can be queried.
  if ((style & WS_CHILD) && !(ex_style & WS_EX_NOPARENTNOTIFY)) notify_parents(hwnd, static_cast<WORD>(WM_DESTROY), id);
  if (style & WS_VISIBLE)
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  else
    on_window_hidden(hwnd);
  {
    // The focus leaves with the window.
    HWND focus = GetFocus();
    bool inside;
    {
      Lock lk(s.mu);
      // Focus on any descendant counts too, as those windows go along with this one.
      inside = focus && (focus == hwnd || is_descendant_locked(hwnd, focus));
    }
    if (inside) set_focus_internal(nullptr);
  }
  // Two passes: every window in the tree hears WM_DESTROY before the first one hears WM_NCDESTROY
  // and leaves the tables.
  send_destroy(hwnd);
  send_ncdestroy(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return hwnd && alive(hwnd) ? TRUE : FALSE; }

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  auto& s = sys();
  Lock lk(s.mu);
  auto w = find_locked_or_fail(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    // One index, two meanings: the parent for a child, the owner for a top-level window.
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>((w->style & WS_CHILD) ? w->parent : w->owner);
    case GWLP_ID: return w->id;
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->ex_style);
    case GWLP_USERDATA: return w->user_data;
    default: {
      // A failed read returns 0, which may also be a stored value; the last error tells the two
      // apart.
      LONG_PTR v = 0;
      if (!read_extra(*w, index, sizeof v, &v)) SetLastError(ERROR_INVALID_INDEX);
      return v;
    }
  }
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  // Styles are handled before the lock is taken because set_style sends messages.
  if (index == GWL_STYLE || index == GWL_EXSTYLE) {
    if (!find(hwnd)) return 0;
    return set_style(hwnd, index, static_cast<DWORD>(value));
  }
  auto& s = sys();
  Lock lk(s.mu);
  auto w = find_locked_or_fail(hwnd);
  if (!w) return 0;
  LONG_PTR old = 0;
  switch (index) {
    case GWLP_WNDPROC:
      // The old procedure is returned so that a subclasser can call it for what it does not
      // handle, as hook_buddy's buffer of previous procedures does.
      old = reinterpret_cast<LONG_PTR>(w->proc);
      w->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWLP_HINSTANCE:
      old = reinterpret_cast<LONG_PTR>(w->instance);
      w->instance = reinterpret_cast<HINSTANCE>(value);
      return old;
    case GWLP_HWNDPARENT:
      // Sets the owner of a top-level window; a child keeps its parent.
      if (w->style & WS_CHILD) return reinterpret_cast<LONG_PTR>(w->parent);
      old = reinterpret_cast<LONG_PTR>(w->owner);
      w->owner = reinterpret_cast<HWND>(value);
      return old;
    case GWLP_ID:
      old = w->id;
      w->id = value;
      return old;
    case GWLP_USERDATA:
      old = w->user_data;
      w->user_data = value;
      return old;
    default:
      // The old value is read before it is overwritten. Both use the same bounds, so a bad index
      // changes nothing.
      if (!read_extra(*w, index, sizeof old, &old) || !write_extra(*w, index, sizeof value, &value)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
      }
      return old;
  }
}

LONG GetWindowLongW(HWND hwnd, int index) {
  // Negative indexes name fields and are cut to 32 bits. Others are offsets with a 4-byte value,
  // so with 8 extra bytes offset 4 works here, while a pointer-sized read there fails on a 64-bit
  // build.
  if (index < 0) return static_cast<LONG>(GetWindowLongPtrW(hwnd, index));
  Lock lk(sys().mu);
  auto w = find_locked_or_fail(hwnd);
  if (!w) return 0;
  LONG v = 0;
  if (!read_extra(*w, index, sizeof v, &v)) SetLastError(ERROR_INVALID_INDEX);
  return v;
}

LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
  if (index < 0) return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, value));
  Lock lk(sys().mu);
  auto w = find_locked_or_fail(hwnd);
  if (!w) return 0;
  LONG old = 0;
  if (!read_extra(*w, index, sizeof old, &old) || !write_extra(*w, index, sizeof value, &value)) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  return old;
}

HWND GetWindow(HWND hwnd, UINT relation) {
  auto& s = sys();
  Lock lk(s.mu);
  auto w = find_locked_or_fail(hwnd);
  if (!w) return nullptr;
  // These relations come from the window itself, so they are answered before the parent is looked
  // up.
  if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (relation == GW_OWNER) return w->owner;
  if (relation == GW_ENABLEDPOPUP) return nullptr;
  auto p = find_locked(w->parent);
  if (!p) return nullptr;
  const auto& sib = p->children;
  auto it = std::find(sib.begin(), sib.end(), hwnd);
  switch (relation) {
    case GW_HWNDFIRST: return sib.front();
    case GW_HWNDLAST: return sib.back();
    // Next means further down the z-order. The last sibling has none, and the first has no
    // previous one.
    case GW_HWNDNEXT: return (it == sib.end() || it + 1 == sib.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == sib.end() || it == sib.begin()) ? nullptr : *(it - 1);
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
}

HWND GetParent(HWND hwnd) {
  Lock lk(sys().mu);
  auto w = find_locked_or_fail(hwnd);
  if (!w) return nullptr;
  // A top-level window that is not WS_POPUP gets null even when it has an owner; GW_OWNER reports
  // that one.
  if (w->style & WS_CHILD) return w->parent;
  if (w->style & WS_POPUP) return w->owner;
  return nullptr;
}

HWND GetAncestor(HWND hwnd, UINT relation) {
  auto& s = sys();
  Lock lk(s.mu);
  auto w = find_locked(hwnd);
  if (!w || hwnd == s.desktop) return nullptr;
  switch (relation) {
    // For a top-level window this is the desktop, where GetParent would give the owner or null.
    case GA_PARENT: return w->parent;
    case GA_ROOT: return top_level_locked(hwnd);
    case GA_ROOTOWNER: {
      HWND root = top_level_locked(hwnd);
      // Climbs from owner to owner: a dialog owned by a dialog owned by a frame ends at the frame.
      for (auto r = find_locked(root); r && r->owner; r = find_locked(r->owner)) root = r->owner;
      return root;
    }
    default: return nullptr;
  }
}

HWND GetDesktopWindow() { return sys().desktop; }

HWND GetTopWindow(HWND hwnd) { return GetWindow(hwnd ? hwnd : sys().desktop, GW_CHILD); }

BOOL IsChild(HWND parent, HWND hwnd) {
  Lock lk(sys().mu);
  auto w = find_locked(hwnd);
  // The climb stops at the first window without WS_CHILD, so ownership does not count, and a
  // window is not its own child.
  while (w && (w->style & WS_CHILD)) {
    if (w->parent == parent) return TRUE;
    w = find_locked(w->parent);
  }
  return FALSE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lparam) {
  if (!proc) return FALSE;
  // The handles are gathered before the first callback, so callbacks may create or destroy
  // windows. Those destroyed meanwhile are skipped, new ones are not visited.
  std::vector<HWND> all;
  if (parent)
    enum_descendants(parent, all);
  else
    all = children_of(sys().desktop);  // no parent: the top-level windows, as EnumWindows
  for (HWND h : all)
    if (IsWindow(h) && !proc(h, lparam)) return FALSE;
  return TRUE;
}

BOOL EnumThreadWindows(DWORD thread, WNDENUMPROC proc, LPARAM lparam) {
  if (!proc) return FALSE;
  std::vector<HWND> mine;
  {
    auto& s = sys();
    Lock lk(s.mu);
    for (HWND h : find_locked(s.desktop)->children)
      if (auto w = find_locked(h); w && w->thread == thread) mine.push_back(h);
  }
  for (HWND h : mine)
    if (IsWindow(h) && !proc(h, lparam)) return FALSE;
  return TRUE;
}

HWND FindWindowExW(HWND parent, HWND child_after, LPCWSTR class_name, LPCWSTR window_name) {
  auto& s = sys();
  Lock lk(s.mu);
  auto p = find_locked_or_fail(parent ? parent : s.desktop);
  if (!p) return nullptr;
  // With child_after given, the search begins at the sibling behind it. A handle that is not among
  // the children never starts it, and the result is null.
  bool started = child_after == nullptr;
  for (HWND h : p->children) {
    if (!started) {
      started = h == child_after;
      continue;
    }
    auto w = find_locked(h);
    if (!w || !class_matches(*w, class_name)) continue;
    // The stored text is compared without regard to case, and no WM_GETTEXT is sent, as the lock
    // is held here.
    if (window_name && !platform::iequals(w->text, window_name)) continue;
    return h;
  }
  return nullptr;
}

HWND FindWindowW(LPCWSTR class_name, LPCWSTR window_name) {
  return FindWindowExW(nullptr, nullptr, class_name, window_name);
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The text goes through the window's procedure rather than straight into the table, so a control
  // can react to it.
  return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int max) {
  if (!buffer || max <= 0) return 0;
  // Emptied before anything can fail, so the caller always has a terminated string to read.
  buffer[0] = 0;
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND hwnd) {
  // Checked first so that a bad handle sets the last error; a plain 0 may also mean an empty text.
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

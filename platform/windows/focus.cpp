// Keyboard focus, activation, enabling and mouse capture. All of it is state
// of the calling thread, as on the OS.
#include "window_system.h"

namespace platform::win {
namespace {

// Reads one handle from the calling thread's state under the lock. The getters for focus, active
// window and capture differ only in the member pointer they pass, so none of them sees another
// thread's windows.
HWND thread_field(HWND ThreadState::*field) {
  Lock lk(sys().mu);
  return thread_locked(this_thread()).*field;
}

// The window a top-level window hands activation to when it hides: its owner
// when that can take it, else the topmost other visible, enabled top-level
// window of the thread.
HWND successor_of(HWND hwnd) {
  auto& s = sys();
  Lock lk(s.mu);
  auto w = find_locked(hwnd);
  const DWORD thread = this_thread();
  // The window being hidden is ruled out by handle, and one already in destruction by its flag, so
  // activation can't land on a window about to vanish.
  auto usable = [&](HWND h) {
    auto c = find_locked(h);
    return c && h != hwnd && c->thread == thread && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED) &&
           !c->destroying;
  };
  if (w && w->owner && usable(w->owner)) return w->owner;
  for (HWND h : find_locked(s.desktop)->children)
    if (usable(h)) return h;
  return nullptr;
}

}  // namespace

// Moves the focus without asking about owning thread or disabled state; SetFocus does that first.
// Returns the window that had the focus before. No message is sent with the lock held, since a
// handler may call back into these functions.
HWND set_focus_internal(HWND hwnd) {
  auto& s = sys();
  const DWORD thread = this_thread();
  HWND old;
  {
    // The focus moves first: during WM_KILLFOCUS, GetFocus already answers
    // the window that takes it, as on the OS.
    Lock lk(s.mu);
    auto& ts = thread_locked(thread);
    old = ts.focus;
    if (old == hwnd) return old;
    // A handle that names no window is stored as null, so the focus never points at a dead window.
    ts.focus = (hwnd && find_locked(hwnd)) ? hwnd : nullptr;
  }
  if (old && IsWindow(old)) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  {
    Lock lk(s.mu);
    // The old window's handler moved the focus elsewhere: that move stands.
    if (!hwnd || thread_locked(thread).focus != hwnd) return old;
  }
  SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

// Changes the active window in the order deactivate, store, drop stray focus, activate. Asking for
// the window that is already active sends nothing.
void activate_window(HWND hwnd) {
  auto& s = sys();
  const DWORD thread = this_thread();
  HWND old;
  {
    Lock lk(s.mu);
    auto& ts = thread_locked(thread);
    old = ts.active;
    if (old == hwnd) return;
  }
  if (old && IsWindow(old))
    SendMessageW(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(hwnd));
  HWND focus;
  bool focus_outside;
  {
    Lock lk(s.mu);
    auto& ts = thread_locked(thread);
    // Unlike the focus, the active window changes only after the old one got its message: during
    // WA_INACTIVE, GetActiveWindow still answers the old window.
    ts.active = (hwnd && find_locked(hwnd)) ? hwnd : nullptr;
    focus = ts.focus;
    // Focus on the new active window or one of its descendants stays; focus elsewhere, or with no
    // active window at all, is taken away.
    focus_outside = focus && (!ts.active || (focus != ts.active && !is_descendant_locked(ts.active, focus)));
  }
  if (focus_outside) set_focus_internal(nullptr);
  if (hwnd && IsWindow(hwnd))
    SendMessageW(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old));
}

void on_window_hidden(HWND hwnd) {
  if (!is_top_level(hwnd) || GetActiveWindow() != hwnd) return;
  activate_window(successor_of(hwnd));
}

// Needs the lock held and sends no messages. It goes through all threads, so no thread's state
// keeps the handle.
void drop_thread_state_locked(HWND hwnd) {
  for (auto& [thread, ts] : sys().threads) {
    if (ts.focus == hwnd) ts.focus = nullptr;
    if (ts.active == hwnd) ts.active = nullptr;
    if (ts.capture == hwnd) ts.capture = nullptr;
  }
}

}  // namespace platform::win

using namespace platform::win;

HWND SetFocus(HWND hwnd) {
  if (!hwnd) return set_focus_internal(nullptr);
  HWND top;
  {
    Lock lk(sys().mu);
    auto w = find_locked_or_fail(hwnd);
    if (!w) return nullptr;
    if (w->thread != this_thread()) {
      SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
      return nullptr;
    }
    // A disabled window (or one inside a disabled window) takes no keys.
    for (auto c = w; c && c->parent; c = find_locked(c->parent))
      if (c->style & WS_DISABLED) return nullptr;
    top = top_level_locked(hwnd);
  }
  // Activation goes first: its handlers may set a focus of their own, and the requested window
  // must still win at the end.
  if (top && GetActiveWindow() != top) activate_window(top);
  return set_focus_internal(hwnd);
}

HWND GetFocus() { return thread_field(&ThreadState::focus); }

HWND SetActiveWindow(HWND hwnd) {
  HWND old = GetActiveWindow();
  if (hwnd) {
    auto w = find(hwnd);
    if (!w) return nullptr;
    // A child stands for its top-level window here, since only those are activated.
    hwnd = GetAncestor(hwnd, GA_ROOT);
  }
  activate_window(hwnd);
  return old;
}

HWND GetActiveWindow() { return thread_field(&ThreadState::active); }
HWND GetForegroundWindow() { return GetActiveWindow(); }

BOOL SetForegroundWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  SetActiveWindow(hwnd);
  return TRUE;
}

// The result is whether the window was disabled before, not whether the call worked.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  bool was_disabled;
  {
    Lock lk(sys().mu);
    auto w = find_locked_or_fail(hwnd);
    if (!w) return FALSE;
    was_disabled = w->style & WS_DISABLED;
    // Enabling an enabled window (was_disabled false, !enable false) or disabling a disabled one
    // ends here, without WM_ENABLE.
    if (was_disabled == !enable) return was_disabled;
    if (enable)
      w->style &= ~WS_DISABLED;
    else
      w->style |= WS_DISABLED;
  }
  if (!enable && GetFocus() == hwnd) set_focus_internal(nullptr);
  SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return was_disabled;
}

// Looks at the window's own style bit only; a disabled parent does not count.
BOOL IsWindowEnabled(HWND hwnd) {
  Lock lk(sys().mu);
  auto w = find_locked(hwnd);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

HWND SetCapture(HWND hwnd) {
  HWND old;
  {
    Lock lk(sys().mu);
    auto& ts = thread_locked(this_thread());
    old = ts.capture;
    ts.capture = (hwnd && find_locked(hwnd)) ? hwnd : nullptr;
  }
  // A window that captures again what it already holds is told nothing.
  if (old && old != hwnd && IsWindow(old)) SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL ReleaseCapture() {
  HWND old;
  {
    Lock lk(sys().mu);
    auto& ts = thread_locked(this_thread());
    old = ts.capture;
    // Cleared before the message goes out, so GetCapture answers null inside the WM_CAPTURECHANGED
    // handler.
    ts.capture = nullptr;
  }
  if (old && IsWindow(old)) SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return thread_field(&ThreadState::capture); }

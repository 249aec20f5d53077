// Timers on the virtual clock.
#include "window_system.h"

#include <algorithm>

namespace platform::win {

void kill_timers_of_locked(HWND hwnd) {
  std::erase_if(sys().timers, [&](const Timer& t) { return t.hwnd == hwnd; });
}

}  // namespace platform::win

using namespace platform::win;

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  auto& s = sys();
  Lock lk(s.mu);
  const DWORD thread = this_thread();
  if (hwnd) {
    auto w = find_locked_or_fail(hwnd);
    if (!w) return 0;
    if (w->thread != thread) {
      SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
      return 0;
    }
  }
  elapse = std::clamp(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  // A window timer is named by (window, id); a thread timer keeps its id only
  // when it replaces a timer of this thread, else it gets a new one.
  auto same = std::find_if(s.timers.begin(), s.timers.end(), [&](const Timer& t) {
    return t.hwnd == hwnd && t.id == id && (hwnd || t.thread == thread);
  });
  if (same != s.timers.end() && (hwnd || id)) {
    same->elapse = elapse;
    same->proc = proc;
    same->due = s.clock + elapse;
    same->serial = ++s.timer_serial;
    return hwnd ? (id ? id : 1) : id;
  }
  if (!hwnd) id = s.next_thread_timer++;
  s.timers.push_back(Timer{hwnd, id, elapse, proc, s.clock + elapse, thread, ++s.timer_serial});
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto& s = sys();
  Lock lk(s.mu);
  const DWORD thread = this_thread();
  const auto n = std::erase_if(s.timers, [&](const Timer& t) {
    return t.hwnd == hwnd && t.id == id && (hwnd || t.thread == thread);
  });
  if (!n) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

namespace platform {

ULONGLONG ui_clock() {
  auto& s = win::sys();
  win::Lock lk(s.mu);
  return s.clock;
}

void advance_ui_clock(DWORD ms) {
  auto& s = win::sys();
  const DWORD thread = win::this_thread();
  ULONGLONG target;
  {
    win::Lock lk(s.mu);
    target = s.clock + ms;
  }
  pump_messages();
  for (;;) {
    {
      win::Lock lk(s.mu);
      ULONGLONG next = target + 1;
      for (const auto& t : s.timers)
        if (t.thread == thread && t.due <= target) next = std::min(next, t.due);
      if (next > target) break;
      s.clock = std::max(s.clock, next);
    }
    // Each firing re-arms its timer a whole period later, so the loop ends.
    pump_messages();
  }
  {
    win::Lock lk(s.mu);
    s.clock = std::max(s.clock, target);
  }
  pump_messages();
}

}  // namespace platform

// Where windows are, how big, in which order, and whether they show.
#include "window_system.h"

#include <algorithm>

namespace platform::win {
namespace {

// Moves, sizes, stacks, shows and hides windows, and converts points between their coordinates.
// SetWindowPos does the changing: MoveWindow and ShowWindow turn their arguments into its flags.
// Rectangles are stored relative to the parent's client area, so the screen queries add the
// parent's client origin. State is read and written under the system's mutex, but messages go out
// with it released, so a window has to be looked up again after each send that is followed by more
// changes.
void restack_locked(Window& w, HWND after) {
  auto p = find_locked(w.parent);
  if (!p) return;
  auto& sib = p->children;
  // Removed first, so the handle is listed once and the neighbour's place is found in the
  // shortened list: moving A behind B in A, B, C gives B, C and then B, A, C.
  std::erase(sib, w.handle);
  if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    sib.insert(sib.begin(), w.handle);
  } else if (after == HWND_BOTTOM) {
    sib.push_back(w.handle);
  } else {
    auto it = std::find(sib.begin(), sib.end(), after);
    // A neighbour that is not among the siblings puts the window at the bottom.
    sib.insert(it == sib.end() ? sib.end() : it + 1, w.handle);
  }
}

}  // namespace
}  // namespace platform::win

using namespace platform::win;

BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags) {
  auto& s = sys();
  WINDOWPOS pos{hwnd, insert_after, x, y, cx, cy, flags};
  {
    Lock lk(s.mu);
    auto w = find_locked(hwnd);
    if (!w || hwnd == s.desktop) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    // The current values are filled in because the rectangle is later built from pos without
    // testing these flags again; the message handler also sees real numbers.
    if (flags & SWP_NOMOVE) {
      pos.x = w->rect.left;
      pos.y = w->rect.top;
    }
    if (flags & SWP_NOSIZE) {
      pos.cx = w->rect.right - w->rect.left;
      pos.cy = w->rect.bottom - w->rect.top;
    }
  }
  if (!(flags & SWP_NOSENDCHANGING)) SendMessageW(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  // The handler got a pointer to pos and may have edited it, so its flags replace the caller's
  // from here on.
  flags = pos.flags;

  bool moved = false, sized = false, showing = false, hiding = false;
  RECT old_rect{};
  HWND parent = nullptr;
  {
    Lock lk(s.mu);
    // The handler may have destroyed the window while the lock was released.
    auto w = find_locked(hwnd);
    if (!w) return FALSE;
    old_rect = w->rect;
    parent = w->parent;
    // A negative size collapses to nothing: x 10 with cx -5 gives left 10 and right 10.
    const RECT rect{pos.x, pos.y, pos.x + std::max(pos.cx, 0), pos.y + std::max(pos.cy, 0)};
    moved = rect.left != old_rect.left || rect.top != old_rect.top;
    sized = (rect.right - rect.left) != (old_rect.right - old_rect.left) ||
            (rect.bottom - rect.top) != (old_rect.bottom - old_rect.top);
    w->rect = rect;
    if (!(flags & SWP_NOZORDER)) {
      restack_locked(*w, pos.hwndInsertAfter);
      // As the OS keeps it: the band a window is in shows in its style.
      if (pos.hwndInsertAfter == HWND_TOPMOST) w->ex_style |= WS_EX_TOPMOST;
      if (pos.hwndInsertAfter == HWND_NOTOPMOST) w->ex_style &= ~WS_EX_TOPMOST;
    }
    // Set only on a real change, so showing a window that is already visible does not activate it
    // further down.
    if ((flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE)) {
      w->style |= WS_VISIBLE;
      showing = true;
    }
    if ((flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE)) {
      w->style &= ~WS_VISIBLE;
      hiding = true;
    }
    if (!(flags & SWP_NOREDRAW)) {
      if (showing || sized || moved || (flags & SWP_FRAMECHANGED)) invalidate_locked(*w, nullptr, true);
      // The parent has to repaint what the window uncovered. The old rectangle is already in the
      // parent's client coordinates and needs no conversion.
      if ((hiding || moved || sized) && parent)
        if (auto p = find_locked(parent)) invalidate_locked(*p, &old_rect, true);
    }
  }
  // Tells the receiver what stayed the same: a pure move from (10,10) to (20,10) carries
  // SWP_NOCLIENTSIZE but not SWP_NOCLIENTMOVE.
  pos.flags = flags | (sized ? 0 : SWP_NOCLIENTSIZE) | (moved ? 0 : SWP_NOCLIENTMOVE);
  SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  if (showing && !(flags & SWP_NOACTIVATE) && is_top_level(hwnd)) activate_window(hwnd);
  if (hiding) on_window_hidden(hwnd);
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  // SWP_NOZORDER is needed with the null neighbour, since null equals HWND_TOP and would raise the
  // window.
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL ShowWindow(HWND hwnd, int cmd) {
  DWORD style = 0;
  bool top = false;
  {
    auto& s = sys();
    Lock lk(s.mu);
    auto w = find_locked(hwnd);
    if (!w || hwnd == s.desktop) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    style = w->style;
    top = is_top_level_locked(*w);
  }
  const bool was_visible = style & WS_VISIBLE;
  const bool show = cmd != SW_HIDE;
  const bool activate = show && top && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWMINNOACTIVE;
  // Nothing changes, so no messages about showing are sent, but a visible window can still be made
  // active.
  if (show == was_visible) {
    if (activate && GetActiveWindow() != hwnd) activate_window(hwnd);
    return was_visible;
  }
  SendMessageW(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  // The WM_SHOWWINDOW handler may have destroyed the window.
  if (!IsWindow(hwnd)) return was_visible;
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) |
                   (activate ? 0 : SWP_NOACTIVATE));
  return was_visible;
}

BOOL IsWindowVisible(HWND hwnd) {
  Lock lk(sys().mu);
  return visible_locked(hwnd) ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Lock lk(sys().mu);
  auto w = find_locked_or_fail(hwnd);
  if (!w) return FALSE;
  // A child stored at (5,5) whose parent's client area starts at (100,120) on the screen is
  // reported at (105,125).
  const POINT base = w->parent ? client_origin_locked(w->parent) : POINT{0, 0};
  *rect = w->rect;
  OffsetRect(rect, base.x, base.y);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Lock lk(sys().mu);
  auto w = find_locked_or_fail(hwnd);
  if (!w) return FALSE;
  *rect = client_rect_locked(*w);
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  // A null window stands for the screen and keeps the origin (0,0).
  POINT a{0, 0}, b{0, 0};
  {
    Lock lk(sys().mu);
    if ((from && !find_locked(from)) || (to && !find_locked(to))) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    if (from) a = client_origin_locked(from);
    if (to) b = client_origin_locked(to);
  }
  // With origins (100,50) and (30,20) the shift is (70,30), so the point (5,5) becomes (75,35).
  const LONG dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // Two windows with the same origin answer 0, just as a failure does; the cleared error lets a
  // caller tell them apart.
  SetLastError(ERROR_SUCCESS);
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  // Checked here because the result of MapWindowPoints can be 0 on success too.
  if (!point || !IsWindow(hwnd)) return FALSE;
  MapWindowPoints(nullptr, hwnd, point, 1);
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  if (!point || !IsWindow(hwnd)) return FALSE;
  MapWindowPoints(hwnd, nullptr, point, 1);
  return TRUE;
}

// Update regions and WM_PAINT.
//
// An update region is kept as its bounding rectangle: enough to know that a
// window must paint and roughly where.
#include "window_system.h"

namespace platform::win {
namespace {

void take_union(RECT& into, const RECT& r) {
  RECT u;
  UnionRect(&u, &into, &r);
  into = u;
}

// Parents before children, topmost first: the OS paints a parent before the
// children drawn over it.
HWND first_invalid_locked(HWND hwnd, DWORD thread, HWND filter) {
  // A hidden window hides its whole subtree from the search. A window of another thread, or one
  // the filter rejects, is only passed over itself: its children are still searched.
  auto w = find_locked(hwnd);
  if (!w || !(w->style & WS_VISIBLE)) return nullptr;
  if (w->has_update && w->thread == thread && (!filter || filter == hwnd)) return hwnd;
  for (HWND c : w->children)
    if (HWND p = first_invalid_locked(c, thread, filter)) return p;
  return nullptr;
}

}  // namespace

// Adds the part of rect inside the client area to the update region; null means the whole client
// area, and a rectangle wholly outside changes nothing. A pending erase stays pending even when a
// later call asks for none.
void invalidate_locked(Window& w, const RECT* rect, bool erase) {
  const RECT client = client_rect_locked(w);
  RECT area = client;
  if (rect && !IntersectRect(&area, rect, &client)) return;
  if (IsRectEmpty(&area)) return;
  if (w.has_update)
    take_union(w.update, area);
  else
    w.update = area;
  w.has_update = true;
  w.erase_pending = w.erase_pending || erase;
  if (w.style & WS_CLIPCHILDREN) return;
  for (HWND c : w.children) {
    auto child = find_locked(c);
    if (!child) continue;
    // The area in the child's client coordinates.
    const RECT in = frame_insets(child->style, child->ex_style);
    RECT mapped = area;
    // With a child at left 10 and a frame inset of 2, an area starting at 30 in the parent starts
    // at 18 in the child. The recursive call clips it to the child's client area.
    OffsetRect(&mapped, -(child->rect.left + in.left), -(child->rect.top + in.top));
    invalidate_locked(*child, &mapped, erase);
  }
}

HWND find_paint_window(DWORD thread, HWND filter) {
  auto& s = sys();
  Lock lk(s.mu);
  return first_invalid_locked(s.desktop, thread, filter);
}

void validate_all(HWND hwnd) {
  Lock lk(sys().mu);
  if (auto w = find_locked(hwnd)) {
    w->has_update = false;
    w->erase_pending = false;
  }
}

}  // namespace platform::win

using namespace platform::win;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  auto& s = sys();
  Lock lk(s.mu);
  // No window means every child of the desktop, each invalidated whole.
  if (!hwnd) {
    for (HWND h : find_locked(s.desktop)->children)
      if (auto w = find_locked(h)) invalidate_locked(*w, nullptr, erase);
    return TRUE;
  }
  auto w = find_locked_or_fail(hwnd);
  if (!w) return FALSE;
  invalidate_locked(*w, rect, erase);
  return TRUE;
}

// A partial rectangle leaves the region as it was: with an update area of 0,0,100,50, validating
// 0,0,100,40 changes nothing.
BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  Lock lk(sys().mu);
  auto w = find_locked_or_fail(hwnd);
  if (!w) return FALSE;
  RECT both;
  // Only a rectangle that covers the whole update area empties it.
  if (!rect || (IntersectRect(&both, rect, &w->update) && EqualRect(&both, &w->update))) {
    w->has_update = false;
    w->erase_pending = false;
  }
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
  Lock lk(sys().mu);
  auto w = find_locked_or_fail(hwnd);
  if (!w) return FALSE;
  if (rect) *rect = w->has_update ? w->update : RECT{0, 0, 0, 0};
  return w->has_update ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
  bool paint;
  {
    Lock lk(sys().mu);
    auto w = find_locked_or_fail(hwnd);
    if (!w) return FALSE;
    paint = w->has_update && visible_locked(hwnd);
  }
  if (paint) {
    // Sent after the lock's scope has ended, since the window procedure runs arbitrary code. The
    // validate_all that follows keeps a procedure that never calls BeginPaint from being asked
    // again for the same area.
    SendMessageW(hwnd, WM_PAINT, 0, 0);
    validate_all(hwnd);
  }
  return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  if (!paint) return nullptr;
  *paint = PAINTSTRUCT{};
  bool erase;
  {
    Lock lk(sys().mu);
    auto w = find_locked_or_fail(hwnd);
    if (!w) return nullptr;
    paint->rcPaint = w->has_update ? w->update : client_rect_locked(*w);
    erase = w->erase_pending;
    // Cleared before the erase message and the caller's drawing, so an invalidation made during
    // either is kept as a new request.
    w->has_update = false;
    w->erase_pending = false;
  }
  paint->hdc = window_dc(hwnd, false);
  // fErase tells the caller to erase the background itself: it is TRUE when the handler returned
  // 0.
  if (erase) paint->fErase = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) ? FALSE : TRUE;
  return paint->hdc;
}

// Only the device context is left to release, as BeginPaint has already emptied the update region.
BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
  if (!paint) return FALSE;
  if (paint->hdc) DeleteDC(paint->hdc);
  return TRUE;
}

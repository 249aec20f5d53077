// Window device contexts. Every top-level window has a surface, a 32-bit
// bitmap of its size that its own drawing and its children's lands in; a
// window DC is a GDI surface DC over the part of that bitmap the window
// covers, clipped to where its ancestors' client areas show it. Snapshots
// read the surfaces back.
#include "window_system.h"

#include <algorithm>
#include <map>

namespace platform::win {
namespace {

// The surfaces of top-level windows. A leaf lock: taken without the window
// system's lock held, and nothing is called while it is held but the GDI.
struct Surfaces {
  std::mutex mu;
  std::map<HWND, UniqueHBitmap> of;
};

Surfaces& surfaces() {
  static auto* s = new Surfaces;
  return *s;
}

RECT intersect(const RECT& a, const RECT& b) {
  RECT r{};
  IntersectRect(&r, &a, &b);
  return r;
}

UniqueHBitmap blank_surface(int w, int h) {
  UniqueHBitmap b(CreateBitmap(w, h, 1, 32, nullptr));
  if (!b) return b;
  UniqueMemDC dc(create_surface_dc(b.get(), POINT{0, 0}, RECT{0, 0, w, h}));
  const RECT all{0, 0, w, h};
  FillRect(dc.get(), &all, GetSysColorBrush(COLOR_3DFACE));
  return b;
}

// The surface of top, made or remade at the size given; the surfaces of
// windows that are gone are dropped on the way.
HBITMAP surface_sized(HWND top, int w, int h) {
  std::lock_guard lk(surfaces().mu);
  auto& all = surfaces().of;
  for (auto it = all.begin(); it != all.end();) it = IsWindow(it->first) ? std::next(it) : all.erase(it);
  auto& s = all[top];
  BITMAP bm{};
  if (!s || !GetObjectW(s.get(), sizeof bm, &bm) || bm.bmWidth != w || bm.bmHeight != h) s = blank_surface(w, h);
  return s.get();
}

}  // namespace

HDC window_dc(HWND hwnd, bool whole) {
  if (!hwnd || hwnd == GetDesktopWindow()) return CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  HWND top = GetAncestor(hwnd, GA_ROOT);
  if (!top) top = hwnd;
  RECT top_rect{};
  GetWindowRect(top, &top_rect);
  const int w = std::max(1L, static_cast<long>(top_rect.right - top_rect.left));
  const int h = std::max(1L, static_cast<long>(top_rect.bottom - top_rect.top));
  HBITMAP surface = surface_sized(top, w, h);
  RECT mine{};
  POINT origin{0, 0};
  if (whole) {
    GetWindowRect(hwnd, &mine);
    origin = POINT{mine.left, mine.top};
    OffsetRect(&mine, -mine.left, -mine.top);
  } else {
    GetClientRect(hwnd, &mine);
    ClientToScreen(hwnd, &origin);
  }
  origin = POINT{origin.x - top_rect.left, origin.y - top_rect.top};
  // A child draws only where its ancestors' client areas show it.
  RECT visible = mine;
  OffsetRect(&visible, origin.x, origin.y);
  for (HWND a = (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : nullptr; a;
       a = (GetWindowLongPtrW(a, GWL_STYLE) & WS_CHILD) ? GetParent(a) : nullptr) {
    RECT c{};
    GetClientRect(a, &c);
    POINT o{0, 0};
    ClientToScreen(a, &o);
    OffsetRect(&c, o.x - top_rect.left, o.y - top_rect.top);
    visible = intersect(visible, c);
  }
  OffsetRect(&visible, -origin.x, -origin.y);
  // Client DCs name their window, so that what is drawn can be told apart by
  // window (drawn_texts).
  return create_surface_dc(surface, origin, visible, whole ? nullptr : hwnd);
}

Pixels surface_pixels(HWND top) {
  std::lock_guard lk(surfaces().mu);
  auto it = surfaces().of.find(top);
  return it == surfaces().of.end() ? Pixels{} : bitmap_pixels(it->second.get());
}

}  // namespace platform::win

HDC GetDC(HWND hwnd) {
  if (hwnd && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return platform::win::window_dc(hwnd, false);
}

HDC GetWindowDC(HWND hwnd) {
  if (hwnd && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return platform::win::window_dc(hwnd, true);
}

int ReleaseDC(HWND, HDC dc) {
  if (dc) DeleteDC(dc);
  return dc ? 1 : 0;
}

// Window snapshots: a window and its children painted afresh into their
// top-level window's surface, with the classic frames the window system does
// not otherwise draw, and the surface read back.
#include "window_system.h"

#include <platform/system.h>

#include <algorithm>

namespace platform {
namespace {

// Paints a window tree on demand and hands back either its pixels or the texts it drew. Both entry
// points first ask for a DC of the top-level window, which brings its surface to the current size,
// and then let paint_tree draw frames and client areas from parent to child. render_window cuts
// the window's part out of that shared surface and lays the popups owned by the top-level window
// over it; drawn_texts collects text through an observer while the painting runs. Painting runs
// window procedures, so the system's mutex must not be held.
void draw_caption_button(HDC dc, RECT r) {
  FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
  DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
  const UniqueHPen pen(CreatePen(PS_SOLID, 2, RGB(0, 0, 0)));
  // Declared after the pen and so destroyed before it; a GDI object should not be deleted while a
  // DC has it selected.
  const SelectedObject with_pen(dc, pen.get());
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  MoveToEx(dc, cx - 3, cy - 3, nullptr);
  // LineTo leaves out its end point, so ending at +4 draws as far as +3 and matches the start at
  // -3.
  LineTo(dc, cx + 4, cy + 4);
  MoveToEx(dc, cx + 3, cy - 3, nullptr);
  LineTo(dc, cx - 4, cy + 4);
}

// The non-client area as the classic scheme draws it.
void draw_frame(HWND hwnd) {
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  const DWORD ex = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
  RECT wr{};
  GetWindowRect(hwnd, &wr);
  // The window DC has its origin at the window's own corner. From here on r shrinks with each part
  // drawn, and the next part goes inside what is left.
  RECT r{0, 0, wr.right - wr.left, wr.bottom - wr.top};
  HDC dc = win::window_dc(hwnd, true);
  if (!dc) return;
  if (style & WS_THICKFRAME) {
    // The edge takes 2 pixels a side and the loop 2 more, so a width of 0 to 100 leaves 4 to 96.
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    for (int i = 0; i < 2; ++i) {
      FrameRect(dc, &r, GetSysColorBrush(COLOR_ACTIVEBORDER));
      InflateRect(&r, -1, -1);
    }
  } else if ((style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME)) {
    // WS_DLGFRAME is one of the two bits of WS_CAPTION, so a captioned window without a thick
    // frame comes here and not to the plain border.
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    FrameRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
    InflateRect(&r, -1, -1);
  } else if (style & WS_BORDER) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  if (ex & WS_EX_CLIENTEDGE) DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  if (ex & WS_EX_STATICEDGE) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  // Compared with the whole mask, because a border or a dialog frame alone sets one of its bits.
  if ((style & WS_CAPTION) == WS_CAPTION) {
    // The last row of the caption height is kept for the line below: a metric of 19 gives an
    // 18-pixel bar and 1 pixel of line.
    RECT cap{r.left, r.top, r.right, r.top + GetSystemMetrics(SM_CYCAPTION) - 1};
    FillRect(dc, &cap, UniqueHBrush(CreateSolidBrush(GetSysColor(COLOR_ACTIVECAPTION))).get());
    RECT line{cap.left, cap.bottom, cap.right, cap.bottom + 1};
    FillRect(dc, &line, GetSysColorBrush(COLOR_3DFACE));
    WCHAR title[256] = {};
    GetWindowTextW(hwnd, title, 256);
    {
      const UniqueHFont font(CreateFontW(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Tahoma"));
      const SelectedObject with_font(dc, font.get());
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
      // The 24 pixels at the right hold the button, which spans 20 to 4 pixels from the edge, and
      // a gap of 4 before it.
      RECT tr{cap.left + 4, cap.top, cap.right - 24, cap.bottom};
      DrawTextW(dc, title, -1, &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if (style & WS_SYSMENU) draw_caption_button(dc, RECT{cap.right - 20, cap.top + 3, cap.right - 4, cap.bottom - 3});
    r.top = cap.bottom + 1;
  }
  // Scroll bars: a track with its two arrow buttons, and the thumb where the
  // window set a page smaller than the range.
  const int sb = GetSystemMetrics(SM_CXVSCROLL);
  auto bar = [&](RECT t, bool vertical) {
    FillRect(dc, &t, GetSysColorBrush(COLOR_SCROLLBAR));
    RECT a = vertical ? RECT{t.left, t.top, t.right, t.top + sb} : RECT{t.left, t.top, t.left + sb, t.bottom};
    RECT z = vertical ? RECT{t.left, t.bottom - sb, t.right, t.bottom} : RECT{t.right - sb, t.top, t.right, t.bottom};
    // The arrow buttons are not part of the track. A bar 200 long with 16-pixel buttons has a
    // track of 168, and a thumb from 10 to 50 on it is drawn from 26 to 66.
    const win::ThumbSpan thumb = win::scroll_thumb(hwnd, vertical ? SB_VERT : SB_HORZ,
                                         (vertical ? t.bottom - t.top : t.right - t.left) - 2 * sb);
    RECT m = vertical ? RECT{t.left, t.top + sb + thumb.start, t.right, t.top + sb + thumb.end}
                      : RECT{t.left + sb + thumb.start, t.top, t.left + sb + thumb.end, t.bottom};
    for (RECT* k : {&a, &z, &m}) {
      // Without a thumb, start equals end and its rectangle is empty; drawing an edge there would
      // leave a stray mark.
      if (IsRectEmpty(k)) continue;
      FillRect(dc, k, GetSysColorBrush(COLOR_3DFACE));
      DrawEdge(dc, k, EDGE_RAISED, BF_RECT);
    }
  };
  // With both bars present each stops one bar's width short, so they do not overlap in the corner.
  if (style & WS_VSCROLL) bar(RECT{r.right - sb, r.top, r.right, r.bottom - ((style & WS_HSCROLL) ? sb : 0)}, true);
  if (style & WS_HSCROLL) bar(RECT{r.left, r.bottom - sb, r.right - ((style & WS_VSCROLL) ? sb : 0), r.bottom}, false);
  DeleteDC(dc);
}

void paint_tree(HWND hwnd) {
  // A hidden window ends the descent, so its children are not painted either.
  if (!IsWindowVisible(hwnd)) return;
  draw_frame(hwnd);
  // Marks the whole client area stale, so that UpdateWindow paints all of it now, whatever was
  // pending before.
  InvalidateRect(hwnd, nullptr, TRUE);
  UpdateWindow(hwnd);
  // Gathered before any child is painted, as their window procedures may change the z-order during
  // the walk.
  std::vector<HWND> children;
  for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
  // Bottom of the z-order first: the top child is drawn last, over the rest.
  for (auto it = children.rbegin(); it != children.rend(); ++it) paint_tree(*it);
}

// The pixels of p inside r (clipped to p).
Pixels part_of(const Pixels& p, RECT r) {
  const RECT all{0, 0, p.width, p.height};
  // The result can be smaller than asked: from 100 by 80 pixels, the rectangle (90,70) to (120,90)
  // yields 10 by 10. Without overlap it is empty.
  IntersectRect(&r, &r, &all);
  Pixels out;
  out.width = r.right - r.left;
  out.height = r.bottom - r.top;
  out.argb.reserve(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) out.argb.push_back(p.at(x, y));
  return out;
}

}  // namespace

Result<Pixels> render_window(HWND hwnd) {
  if (!IsWindow(hwnd)) return Error::win32(ERROR_INVALID_WINDOW_HANDLE, "snapshot: no such window");
  HWND top = GetAncestor(hwnd, GA_ROOT);
  if (!top) top = hwnd;
  // Nothing is drawn with this DC; asking for it creates the surface, which a hidden window would
  // otherwise not get from paint_tree.
  if (HDC dc = GetDC(top)) ReleaseDC(top, dc);
  paint_tree(hwnd);
  const Pixels surface = win::surface_pixels(top);
  if (surface.width == 0) return Error::win32(ERROR_INVALID_WINDOW_HANDLE, "snapshot: the window has no surface");
  RECT tr{}, wr{};
  GetWindowRect(top, &tr);
  GetWindowRect(hwnd, &wr);
  // Popups the window owns (shown tooltips, say) lie over it on the screen;
  // the picture takes in the screen around the window as far as they reach.
  std::vector<HWND> popups;
  std::pair<HWND, std::vector<HWND>*> search{top, &popups};
  // Covers the calling thread's windows only, so popups are found when the snapshot is taken on
  // the thread that made them. The callback has a single parameter, hence the pair.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND h, LPARAM lp) {
        auto* v = reinterpret_cast<std::pair<HWND, std::vector<HWND>*>*>(lp);
        // Compared with the top-level window, so a snapshot of a child also takes in popups owned
        // by its top-level window.
        if (h != v->first && GetWindow(h, GW_OWNER) == v->first && IsWindowVisible(h)) v->second->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  const RECT window_on_screen = wr;
  RECT on_screen = wr;
  const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  for (HWND p : popups) {
    RECT pr{}, shown{};
    GetWindowRect(p, &pr);
    // Only the part on the screen widens the picture: a window from 100 to 300 and a popup from
    // 280 to 350 give 100 to 350.
    if (IntersectRect(&shown, &pr, &screen)) UnionRect(&on_screen, &on_screen, &shown);
  }
  // From screen to surface coordinates: a child at (120,90) under a top-level window at (100,50)
  // starts at (20,40).
  OffsetRect(&wr, -tr.left, -tr.top);
  Pixels out = part_of(surface, wr);
  if (!EqualRect(&on_screen, &window_on_screen)) {
    Pixels wide;
    wide.width = on_screen.right - on_screen.left;
    wide.height = on_screen.bottom - on_screen.top;
    const COLORREF desk = GetSysColor(COLOR_DESKTOP);
    // Opaque desktop colour for what neither window covers. COLORREF has red in its low byte and
    // argb has it at bit 16, so the channels are placed one by one.
    wide.argb.assign(static_cast<size_t>(wide.width) * static_cast<size_t>(wide.height),
                     0xFF000000u | (static_cast<uint32_t>(GetRValue(desk)) << 16) |
                         (static_cast<uint32_t>(GetGValue(desk)) << 8) | GetBValue(desk));
    // Where the window lies in the wider picture: with a popup starting at 80 and the window at
    // 100, dx is 20.
    const int dx = window_on_screen.left - on_screen.left, dy = window_on_screen.top - on_screen.top;
    for (int y = 0; y < out.height; ++y)
      for (int x = 0; x < out.width; ++x)
        wide.argb[static_cast<size_t>(y + dy) * static_cast<size_t>(wide.width) + static_cast<size_t>(x + dx)] =
            out.at(x, y);
    out = std::move(wide);
  }
  for (HWND p : popups) {
    // A popup is a top-level window with its own surface, so it is painted and read separately.
    paint_tree(p);
    const Pixels ps = win::surface_pixels(p);
    if (ps.width == 0) continue;
    RECT pr{};
    GetWindowRect(p, &pr);
    // Stops at the nearest of the popup's edge, the picture's edge and the end of its surface, so
    // neither pixel array is overrun.
    const int right = std::min({pr.right, on_screen.right, pr.left + ps.width});
    const int bottom = std::min({pr.bottom, on_screen.bottom, pr.top + ps.height});
    for (int y = std::max(pr.top, on_screen.top); y < bottom; ++y)
      for (int x = std::max(pr.left, on_screen.left); x < right; ++x) {
        out.argb[static_cast<size_t>(y - on_screen.top) * static_cast<size_t>(out.width) +
                 static_cast<size_t>(x - on_screen.left)] = ps.at(x - pr.left, y - pr.top);
      }
  }
  return out;
}

Result<std::vector<DrawnText>> drawn_texts(HWND hwnd) {
  if (!IsWindow(hwnd)) return Error::win32(ERROR_INVALID_WINDOW_HANDLE, "drawn texts: no such window");
  std::vector<TextOutput> outputs;
  set_text_output_observer([&outputs](const TextOutput& o) {
    // Client DCs name their window and whole-window DCs do not, so caption titles drawn by
    // draw_frame are left out.
    if (o.owner) outputs.push_back(o);
  });
  HWND top = GetAncestor(hwnd, GA_ROOT);
  if (HDC dc = GetDC(top ? top : hwnd)) ReleaseDC(top ? top : hwnd, dc);
  paint_tree(hwnd);
  // Must come before the return, since the observer holds a reference to the local outputs.
  set_text_output_observer({});
  std::vector<DrawnText> out;
  for (TextOutput& o : outputs) {
    HWND w = static_cast<HWND>(const_cast<void*>(o.owner));
    // Painting may make other windows draw as well; only hwnd and its descendants count.
    if (w != hwnd && !IsChild(hwnd, w)) continue;
    out.push_back(DrawnText{w, std::move(o.text), std::move(o.whole), o.cell, o.shown, o.turned});
  }
  return out;
}

}  // namespace platform

// Snapshots of windows and memory DCs to PNG, and the classic window frames
// they show.
#include <platform/snapshot.h>

#include "gdi_internal.h"

#include <platform/files.h>
#include <platform/system.h>
#include <platform/text.h>

#include <png.h>

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// Draws the close button: a raised face with a cross around its centre.
void draw_caption_button(HDC dc, RECT r) {
  FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
  DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(dc, pen);
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  MoveToEx(dc, cx - 3, cy - 3, nullptr);
  // LineTo leaves out its end point, so the strokes aim at 4 to cover the same distance as the 3
  // on the starting side.
  LineTo(dc, cx + 4, cy + 4);
  MoveToEx(dc, cx + 3, cy - 3, nullptr);
  LineTo(dc, cx - 4, cy + 4);
  // The pen has to be out of the DC before it is deleted, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(pen);
}

// The non-client area as the classic scheme draws it.
void draw_frame(HWND hwnd) {
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  const DWORD ex = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
  RECT wr{};
  GetWindowRect(hwnd, &wr);
  // Frame coordinates count from the window's own top left corner, not from the screen. Each step
  // below draws at the edge of r and shrinks it, so the next part lands inside the previous one.
  RECT r{0, 0, wr.right - wr.left, wr.bottom - wr.top};
  HDC dc = gdi::gdi_window_drawing().get_dc(hwnd, true);
  if (!dc) return;
  // The order of the tests matters: a captioned window also carries the WS_DLGFRAME and WS_BORDER
  // bits, so the sizing frame must be tested first and the thin border last. The sizing frame
  // takes 4 pixels a side (2 of edge, 2 of border), the dialog frame 3 and the plain border 1.
  if (style & WS_THICKFRAME) {
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    for (int i = 0; i < 2; ++i) {
      FrameRect(dc, &r, GetSysColorBrush(COLOR_ACTIVEBORDER));
      InflateRect(&r, -1, -1);
    }
  } else if ((style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME)) {
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    FrameRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
    InflateRect(&r, -1, -1);
  } else if (style & WS_BORDER) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  if (ex & WS_EX_CLIENTEDGE) DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  if (ex & WS_EX_STATICEDGE) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  // WS_CAPTION consists of two bits, WS_BORDER and WS_DLGFRAME. Comparing with the whole mask
  // keeps a window that has just one of them from getting a title bar.
  if ((style & WS_CAPTION) == WS_CAPTION) {
    RECT cap{r.left, r.top, r.right, r.top + GetSystemMetrics(SM_CYCAPTION) - 1};
    HBRUSH b = CreateSolidBrush(GetSysColor(COLOR_ACTIVECAPTION));
    FillRect(dc, &cap, b);
    DeleteObject(b);
    RECT line{cap.left, cap.bottom, cap.right, cap.bottom + 1};
    FillRect(dc, &line, GetSysColorBrush(COLOR_3DFACE));
    WCHAR title[256] = {};
    GetWindowTextW(hwnd, title, 256);
    HFONT font = CreateFontW(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Tahoma");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
    // The title ends 24 pixels before the right edge, leaving 4 pixels before the button that
    // starts at 20. Longer titles end in an ellipsis.
    RECT tr{cap.left + 4, cap.top, cap.right - 24, cap.bottom};
    DrawTextW(dc, title, -1, &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, old);
    DeleteObject(font);
    if (style & WS_SYSMENU) draw_caption_button(dc, RECT{cap.right - 20, cap.top + 3, cap.right - 4, cap.bottom - 3});
    // The scroll bars below are placed in r, so it now has to begin under the caption.
    r.top = cap.bottom + 1;
  }
  // Scroll bars: a track with its two arrow buttons.
  const int sb = GetSystemMetrics(SM_CXVSCROLL);
  // Fills the track and puts a square button at each end. No thumb is drawn, so the scroll
  // position does not show.
  auto bar = [&](RECT t, bool vertical) {
    FillRect(dc, &t, GetSysColorBrush(COLOR_SCROLLBAR));
    RECT a = vertical ? RECT{t.left, t.top, t.right, t.top + sb} : RECT{t.left, t.top, t.left + sb, t.bottom};
    RECT z = vertical ? RECT{t.left, t.bottom - sb, t.right, t.bottom} : RECT{t.right - sb, t.top, t.right, t.bottom};
    for (RECT* k : {&a, &z}) {
      FillRect(dc, k, GetSysColorBrush(COLOR_3DFACE));
      DrawEdge(dc, k, EDGE_RAISED, BF_RECT);
    }
  };
  // When both bars are present each stops one bar width short, so they do not overlap in the
  // bottom right corner.
  if (style & WS_VSCROLL) bar(RECT{r.right - sb, r.top, r.right, r.bottom - ((style & WS_HSCROLL) ? sb : 0)}, true);
  if (style & WS_HSCROLL) bar(RECT{r.left, r.bottom - sb, r.right - ((style & WS_VSCROLL) ? sb : 0), r.bottom}, false);
  gdi::gdi_window_drawing().release_dc(hwnd, dc);
}

// Paints a window and everything below it: frame first, then the client area, then the children
// over it. A hidden window ends the walk for its whole subtree.
void paint_tree(HWND hwnd) {
  if (!IsWindowVisible(hwnd)) return;
  draw_frame(hwnd);
  InvalidateRect(hwnd, nullptr, TRUE);
  // Sends the paint message at once instead of leaving it in the queue, so the client area is
  // drawn before the children go over it.
  UpdateWindow(hwnd);
  // The children are listed before any of them paints. GetWindow() gives them from the top of the
  // z-order down, which is why the loop below runs backwards.
  std::vector<HWND> children;
  for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
  // Bottom of the z-order first: the top child is drawn last, over the rest.
  for (auto it = children.rbegin(); it != children.rend(); ++it) paint_tree(*it);
}

// Called by libpng with each piece of encoded data. The pointer must be the byte vector that
// save_png() registers with png_set_write_fn().
void write_png_bytes(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<std::byte>*>(png_get_io_ptr(png));
  const auto* b = reinterpret_cast<const std::byte*>(data);
  out->insert(out->end(), b, b + n);
}

}  // namespace

// Repaints the window with its children and copies its part out of the surface of its top-level
// window. Visible popups owned by that top-level window are then laid over the copy.
Result<Pixels> render_window(HWND hwnd) {
  if (!IsWindow(hwnd)) return Error::win32(ERROR_INVALID_WINDOW_HANDLE, "snapshot: no such window");
  HWND top = GetAncestor(hwnd, GA_ROOT);
  if (!top) top = hwnd;
  if (HDC dc = GetDC(top)) ReleaseDC(top, dc);
  paint_tree(hwnd);
  auto surface = gdi::window_surface(top);
  if (!surface) return Error::win32(ERROR_INVALID_WINDOW_HANDLE, "snapshot: the window has no surface");
  RECT tr{}, wr{};
  GetWindowRect(top, &tr);
  GetWindowRect(hwnd, &wr);
  // Kept in screen coordinates for the popups, because wr is about to be moved.
  const RECT on_screen = wr;
  // From screen to surface coordinates: with the top window at (100, 100), a child at (110, 130)
  // is read from (10, 30).
  OffsetRect(&wr, -tr.left, -tr.top);
  Pixels out = gdi::pixels_of(*surface, wr);
  // Popups the window owns (shown tooltips, say) lie over it on the screen.
  std::vector<HWND> popups;
  // The callback can capture nothing, so the owner and the result list travel through the LPARAM.
  // Both outlive the call, since the enumeration finishes before it returns.
  std::pair<HWND, std::vector<HWND>*> search{top, &popups};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND h, LPARAM lp) {
        auto* v = reinterpret_cast<std::pair<HWND, std::vector<HWND>*>*>(lp);
        // Takes windows owned directly by the top window; a popup owned by another popup is not
        // collected. Returning TRUE keeps the enumeration going.
        if (h != v->first && GetWindow(h, GW_OWNER) == v->first && IsWindowVisible(h)) v->second->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  for (HWND p : popups) {
    paint_tree(p);
    auto ps = gdi::window_surface(p);
    if (!ps) continue;
    RECT pr{};
    GetWindowRect(p, &pr);
    // Walks the overlap of the popup and the picture in screen coordinates; without overlap the
    // loops do not run. If the picture starts at x 100 and the popup at 90, the first pixel comes
    // from popup column 10 and goes to picture column 0.
    for (int y = std::max(pr.top, on_screen.top); y < std::min(pr.bottom, on_screen.bottom); ++y)
      for (int x = std::max(pr.left, on_screen.left); x < std::min(pr.right, on_screen.right); ++x) {
        out.argb[static_cast<size_t>(y - on_screen.top) * static_cast<size_t>(out.width) +
                 static_cast<size_t>(x - on_screen.left)] = gdi::pixel_value(ps->colour_of(ps->get(x - pr.left, y - pr.top)));
      }
  }
  return out;
}

// Encodes the picture in memory as 8-bit RGB and writes the file at the end, so an encoding error
// leaves the file untouched.
Status save_png(const Pixels& p, const std::filesystem::path& file) {
  if (p.width <= 0 || p.height <= 0) return Error::win32(ERROR_INVALID_PARAMETER, "snapshot: empty picture");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return Error::win32(ERROR_NOT_ENOUGH_MEMORY, "snapshot: libpng");
  png_infop info = png_create_info_struct(png);
  std::vector<std::byte> out;
  std::vector<png_byte> row(static_cast<size_t>(p.width) * 3);
  // libpng reports errors by jumping back to this setjmp, which then returns nonzero. Both vectors
  // are declared before it, so such a jump does not skip back over their construction.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return Error::win32(ERROR_NOT_ENOUGH_MEMORY, "snapshot: PNG encoding failed");
  }
  png_set_write_fn(png, &out, &write_png_bytes, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(p.width), static_cast<png_uint_32>(p.height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const uint32_t v = p.at(x, y);
      // Red, green and blue are taken from the value's lower three bytes and the top byte is
      // dropped: 0xFF336699 is stored as 33 66 99.
      row[3 * static_cast<size_t>(x)] = static_cast<png_byte>(v >> 16);
      row[3 * static_cast<size_t>(x) + 1] = static_cast<png_byte>(v >> 8);
      row[3 * static_cast<size_t>(x) + 2] = static_cast<png_byte>(v);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return write_file_atomic(file, out);
}

// A rendering error is passed on as it is, and no file is written then.
Status snapshot_window(HWND hwnd, const std::filesystem::path& file) {
  auto p = render_window(hwnd);
  if (!p) return p.error();
  return save_png(*p, file);
}

// Saves the whole surface behind a memory DC. Window DCs are refused, as is a memory DC that has
// no surface.
Status snapshot_dc(HDC memory_dc, const std::filesystem::path& file) {
  auto d = gdi::find_dc(memory_dc);
  if (!d || d->kind != gdi::DcKind::Memory || !d->surface)
    return Error::win32(ERROR_INVALID_HANDLE, "snapshot: not a memory DC");
  auto keep = d->surface;
  return save_png(gdi::pixels_of(*keep, RECT{0, 0, keep->width, keep->height}), file);
}

}  // namespace platform

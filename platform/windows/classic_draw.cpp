// Drawing helpers of the classic scheme.
#include "classic_draw.h"

#include "window_system.h"

#include <platform/controls.h>

#include <algorithm>

namespace platform::win {

HFONT font_of(HWND hwnd) {
  auto f = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
  return f ? f : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

void fill_sys(HDC dc, const RECT& r, int colour) { FillRect(dc, &r, GetSysColorBrush(colour)); }

void draw_label(HDC dc, HWND hwnd, std::u16string_view text, RECT r, UINT format, bool enabled, int colour) {
  if (!dc || text.empty()) return;
  // DrawTextW with length -1 needs a terminating zero, which a string view need not have.
  const std::u16string s(text);
  HGDIOBJ old = SelectObject(dc, font_of(hwnd));
  const int mode = SetBkMode(dc, TRANSPARENT);
  // For disabled text the light copy goes first, one pixel right and down, and the grey text over
  // it. The colour argument is not used then.
  if (!enabled) {
    RECT e = r;
    OffsetRect(&e, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_3DHIGHLIGHT));
    DrawTextW(dc, s.c_str(), -1, &e, format);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  } else {
    SetTextColor(dc, GetSysColor(colour));
  }
  DrawTextW(dc, s.c_str(), -1, &r, format);
  // Background mode and font are put back; the text colour stays as last set.
  SetBkMode(dc, mode);
  SelectObject(dc, old);
}

// Measures the text as one line: line breaks are not followed, and an ampersand counts as a
// character. Gives 0 by 0 if there is no screen DC.
SIZE text_size(HWND hwnd, std::u16string_view text) {
  SIZE sz{0, 0};
  HDC dc = GetDC(nullptr);
  if (!dc) return sz;
  HGDIOBJ old = SelectObject(dc, font_of(hwnd));
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &sz);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return sz;
}

// Falls back to kTextHeight when the font cannot be measured, so a caller that divides by a row
// height does not get zero from a failed measurement.
int line_height(HFONT font) {
  HDC dc = GetDC(nullptr);
  if (!dc) return kTextHeight;
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW tm{};
  const bool ok = GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return ok && tm.tmHeight > 0 ? static_cast<int>(tm.tmHeight) : kTextHeight;
}

int wrapped_text_height(HWND hwnd, std::u16string_view text, int width) {
  HDC dc = GetDC(nullptr);
  if (!dc) return 0;
  const std::u16string s(text);
  HGDIOBJ old = SelectObject(dc, font_of(hwnd));
  RECT r{0, 0, width, 0};
  // DT_CALCRECT only measures: it draws nothing and moves r.bottom. The other flags match those
  // draw_button_look draws with, so both break lines alike.
  DrawTextW(dc, s.c_str(), -1, &r, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return r.bottom - r.top;
}

void draw_arrow(HDC dc, const RECT& r, Arrow dir, bool enabled) {
  if (!dc) return;
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  // Half the width of the arrow's base: a quarter of the shorter side, at least 2. In a 16 by 16
  // box s is 4, so a down arrow has its base at cy - 2, from cx - 4 to cx + 4, and its tip at cy +
  // 3.
  const int s = std::max<LONG>(2, std::min(r.right - r.left, r.bottom - r.top) / 4);
  POINT p[3];
  switch (dir) {
    case Arrow::Up: p[0] = {cx - s, cy + s / 2}, p[1] = {cx + s, cy + s / 2}, p[2] = {cx, cy - s / 2 - 1}; break;
    case Arrow::Down: p[0] = {cx - s, cy - s / 2}, p[1] = {cx + s, cy - s / 2}, p[2] = {cx, cy + s / 2 + 1}; break;
    case Arrow::Left: p[0] = {cx + s / 2, cy - s}, p[1] = {cx + s / 2, cy + s}, p[2] = {cx - s / 2 - 1, cy}; break;
    case Arrow::Right: p[0] = {cx - s / 2, cy - s}, p[1] = {cx - s / 2, cy + s}, p[2] = {cx + s / 2 + 1, cy}; break;
  }
  HGDIOBJ ob = SelectObject(dc, GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  // Without a pen the polygon gets no outline, so only the brush colour shows.
  HGDIOBJ op = SelectObject(dc, GetStockObject(NULL_PEN));
  Polygon(dc, p, 3);
  SelectObject(dc, ob);
  SelectObject(dc, op);
}

std::u16string window_text(HWND hwnd) {
  const int n = GetWindowTextLengthW(hwnd);
  // One more than the length, as GetWindowTextW also writes a terminator; the resize cuts it off
  // again.
  std::u16string s(static_cast<size_t>(n) + 1, u'\0');
  GetWindowTextW(hwnd, s.data(), n + 1);
  s.resize(static_cast<size_t>(n));
  return s;
}

}  // namespace platform::win

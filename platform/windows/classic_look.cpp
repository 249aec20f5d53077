// The standard controls in the classic scheme: push buttons with raised
// edges, check boxes and radio buttons, group boxes, statics, edits, lists
// and combo boxes.
#include "classic_draw.h"

#include <platform/controls.h>

#include <algorithm>

namespace platform::win {
namespace {

DWORD style_of(HWND h) { return static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE)); }
RECT client(HWND h) {
  RECT r{};
  GetClientRect(h, &r);
  return r;
}

// A grey inside marks both the third state and a disabled box. The third state also gets a tick,
// but a grey one. The tick's points are fixed offsets that suit the 13 pixel box of
// draw_button_look.
void check_box(HDC dc, RECT box, UINT check, bool enabled) {
  fill_sys(dc, box, check == BST_INDETERMINATE || !enabled ? COLOR_3DFACE : COLOR_WINDOW);
  DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT);
  if (check == BST_UNCHECKED) return;
  // Declared before with_pen and so destroyed after it: a pen must not be deleted while it is
  // selected into a DC.
  const UniqueHPen pen(CreatePen(PS_SOLID, 2, GetSysColor(check == BST_INDETERMINATE || !enabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT)));
  const SelectedObject with_pen(dc, pen.get());
  MoveToEx(dc, box.left + 3, box.top + 6, nullptr);
  LineTo(dc, box.left + 5, box.top + 9);
  LineTo(dc, box.left + 10, box.top + 3);
}

void radio(HDC dc, RECT box, bool checked, bool enabled) {
  const UniqueHPen pen(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW)));
  const SelectedObject with_brush(dc, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_3DFACE));
  const SelectedObject with_pen(dc, pen.get());
  Ellipse(dc, box.left, box.top, box.right, box.bottom);
  if (checked) {
    const SelectedObject dot_brush(dc, GetSysColorBrush(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    // In an inner scope, so the outline pen is back before the function ends. The dot is inset by
    // 4 pixels on each side, which leaves it 5 of the 13.
    const SelectedObject no_pen(dc, GetStockObject(NULL_PEN));
    Ellipse(dc, box.left + 4, box.top + 4, box.right - 4, box.bottom - 4);
  }
}

}  // namespace

// Texts and styles are read from the window on each call; check, pushed and focused come from the
// control. Group boxes and ordinary check or radio buttons finish in their own case, while
// everything else, check boxes with BS_PUSHLIKE included, is drawn as a push button.
void draw_button_look(HWND hwnd, HDC dc, UINT check, bool pushed, bool focused) {
  if (!dc) return;
  const DWORD style = style_of(hwnd);
  const DWORD type = style & BS_TYPEMASK;
  const bool enabled = IsWindowEnabled(hwnd);
  const RECT c = client(hwnd);
  const std::u16string text = window_text(hwnd);
  switch (type) {
    // The parent draws all of it, so not even the background is filled.
    case BS_OWNERDRAW: return;
    case BS_GROUPBOX: {
      // A blank is measured for an empty caption, so the frame starts at the same height with or
      // without one.
      const SIZE ts = text_size(hwnd, text.empty() ? u" " : text);
      // The top line runs through the middle of the caption: with text 16 high it lies 8 pixels
      // down.
      RECT frame{c.left, c.top + ts.cy / 2, c.right, c.bottom};
      DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
      if (!text.empty()) {
        // A patch of face colour breaks the line behind the caption, with 2 pixels to spare on
        // each side. For a caption 40 wide in a box at 0, the patch spans 8 to 52 and the text
        // starts at 10.
        RECT t{c.left + 8, c.top, c.left + 8 + ts.cx + 4, c.top + ts.cy};
        fill_sys(dc, t, COLOR_3DFACE);
        t.left += 2;
        draw_label(dc, hwnd, text, t, DT_LEFT | DT_SINGLELINE, enabled);
      }
      return;
    }
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: {
      if (!(style & BS_PUSHLIKE)) {
        fill_sys(dc, c, COLOR_3DFACE);
        const int s = 13;
        const bool right = style & BS_LEFTTEXT;
        // Centred in height: in a client area 20 high the box spans 3 to 16. BS_LEFTTEXT puts it
        // at the right edge, with the text on its left.
        RECT box{right ? c.right - s : c.left, (c.top + c.bottom - s) / 2, 0, 0};
        box.right = box.left + s;
        box.bottom = box.top + s;
        if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON)
          radio(dc, box, check == BST_CHECKED, enabled);
        else
          check_box(dc, box, check, enabled);
        // The text keeps 4 pixels from the box: in a button 100 wide it spans 17 to 100, or 0 to
        // 83 with the box on the right.
        RECT t{right ? c.left : c.left + s + 4, c.top, right ? c.right - s - 4 : c.right, c.bottom};
        // DT_VCENTER works only together with DT_SINGLELINE, so text that wraps starts at the top.
        const UINT fmt = ((style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER) | DT_LEFT;
        draw_label(dc, hwnd, text, t, fmt, enabled);
        if (focused && !text.empty()) {
          RECT calc = t;
          SIZE ts = text_size(hwnd, text);
          // One pixel outside the text as measured on one line: text 14 high in an area 20 high
          // gives 2 to 18.
          RECT f{t.left - 1, (c.top + c.bottom - ts.cy) / 2 - 1, t.left + ts.cx + 1, (c.top + c.bottom + ts.cy) / 2 + 1};
          (void)calc;
          DrawFocusRect(dc, &f);
        }
        return;
      }
      // A push-like button stays down while checked. The third state does not count, so it looks
      // raised.
      pushed = pushed || check == BST_CHECKED;
      [[fallthrough]];
    }
    default: {
      RECT r = c;
      fill_sys(dc, r, COLOR_3DFACE);
      const bool is_default = type == BS_DEFPUSHBUTTON;
      // The frame of a default button is taken off r, so the edge, the text and the focus
      // rectangle all move in by one pixel.
      if (is_default) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
      }
      // A pressed button has a flat dark frame instead of the raised edge, and its text moves one
      // pixel right and down.
      if (pushed) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_3DSHADOW));
      } else {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
      }
      RECT t = r;
      if (pushed) OffsetRect(&t, 1, 1);
      if (style & BS_MULTILINE) {
        // Broken into lines at the words, the lines centred as one block.
        InflateRect(&t, -3, 0);
        // DT_VCENTER does nothing for wrapped text, so the block is measured and centred by hand:
        // 32 of text in a height of 60 starts 14 down. The minimum keeps the offset from going
        // negative when the text is too tall.
        const int h = std::min<int>(wrapped_text_height(hwnd, text, t.right - t.left), t.bottom - t.top);
        t.top += (t.bottom - t.top - h) / 2;
        t.bottom = t.top + h;
        draw_label(dc, hwnd, text, t, DT_CENTER | DT_WORDBREAK, enabled);
      } else {
        draw_label(dc, hwnd, text, t, DT_CENTER | DT_VCENTER | DT_SINGLELINE, enabled);
      }
      if (focused) {
        // Measured from r, so it stays 3 pixels inside the edge whether or not there is a default
        // frame.
        RECT f = r;
        InflateRect(&f, -3, -3);
        DrawFocusRect(dc, &f);
      }
    }
  }
}

// Plain shapes and images are drawn and left in the switch. The text kinds go on below it, where
// the style is turned into DrawTextW flags.
void draw_static_look(HWND hwnd, HDC dc, HANDLE image, UINT image_type) {
  if (!dc) return;
  const DWORD style = style_of(hwnd);
  const DWORD kind = style & SS_TYPEMASK;
  const bool enabled = IsWindowEnabled(hwnd);
  RECT c = client(hwnd);
  switch (kind) {
    case SS_OWNERDRAW: return;
    case SS_BLACKRECT: fill_sys(dc, c, COLOR_WINDOWFRAME); return;
    case SS_GRAYRECT: fill_sys(dc, c, COLOR_3DSHADOW); return;
    case SS_WHITERECT: fill_sys(dc, c, COLOR_WINDOW); return;
    case SS_BLACKFRAME: FrameRect(dc, &c, GetSysColorBrush(COLOR_WINDOWFRAME)); return;
    case SS_GRAYFRAME: FrameRect(dc, &c, GetSysColorBrush(COLOR_3DSHADOW)); return;
    case SS_WHITEFRAME: FrameRect(dc, &c, GetSysColorBrush(COLOR_WINDOW)); return;
    // An etched line is one side of an etched rectangle, here the top and in the next case the
    // left.
    case SS_ETCHEDHORZ: DrawEdge(dc, &c, EDGE_ETCHED, BF_TOP); return;
    case SS_ETCHEDVERT: DrawEdge(dc, &c, EDGE_ETCHED, BF_LEFT); return;
    case SS_ETCHEDFRAME: DrawEdge(dc, &c, EDGE_ETCHED, BF_RECT); return;
    case SS_ICON:
      // The type is checked before the handle is cast, so an image of another kind draws nothing.
      // A size of 0 by 0 without DI_DEFAULTSIZE means the icon's own size.
      if (image && (image_type == IMAGE_ICON || image_type == IMAGE_CURSOR))
        DrawIconEx(dc, 0, 0, static_cast<HICON>(image), 0, 0, 0, nullptr, DI_NORMAL);
      return;
    case SS_BITMAP:
      if (image && image_type == IMAGE_BITMAP) {
        BITMAP bm{};
        GetObjectW(image, sizeof bm, &bm);
        // A bitmap can be copied only from a memory DC that holds it. It is taken out again before
        // the DC goes, as a bitmap can be selected into just one DC at a time.
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, image);
        BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
      }
      return;
    default: break;
  }
  fill_sys(dc, c, COLOR_3DFACE);
  // BF_ADJUST shrinks c to the inside of the edge, so the text below stays clear of it.
  if (style & SS_SUNKEN) DrawEdge(dc, &c, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  UINT fmt = DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS;
  if (kind == SS_CENTER) fmt = DT_CENTER | DT_WORDBREAK | DT_EXPANDTABS;
  if (kind == SS_RIGHT) fmt = DT_RIGHT | DT_WORDBREAK | DT_EXPANDTABS;
  if (kind == SS_SIMPLE || kind == SS_LEFTNOWORDWRAP) fmt = DT_LEFT | DT_SINGLELINE | DT_EXPANDTABS;
  // Has to follow the lines that choose by kind, since it takes their word break away: vertical
  // centring works on a single line only.
  if (style & SS_CENTERIMAGE) fmt = (fmt & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  if (style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
  // The ellipsis styles share a two-bit field and SS_WORDELLIPSIS has both bits set, so it serves
  // as the mask. Testing the SS_ENDELLIPSIS bit alone would also match SS_WORDELLIPSIS.
  if ((style & SS_WORDELLIPSIS) == SS_ENDELLIPSIS) fmt |= DT_END_ELLIPSIS;
  draw_label(dc, hwnd, window_text(hwnd), c, fmt, enabled);
}

namespace {

// The next stop after x (relative to the text's left edge).
int next_tab_stop(int x, const std::vector<int>& stops) {
  // A single stop repeats. With a step of 32, x = 0 gives 32 and x = 32 gives 64, so a tab always
  // moves on. The minimum of 1 prevents a division by zero.
  if (stops.size() == 1) {
    const int step = std::max(stops[0], 1);
    return (x / step + 1) * step;
  }
  // Takes the first stop beyond x, which is the nearest only if the list is in ascending order.
  for (int s : stops)
    if (s > x) return s;
  // Past the last stop; the callers then move on by the width of a blank.
  return -1;
}

// A multi-line text with tabs: line by line (CR LF), each tab moving on to
// the next stop; lines are not wrapped.
void draw_tabbed_lines(HDC dc, HWND hwnd, std::u16string_view text, RECT t, bool enabled,
                       const std::vector<int>& stops) {
  const int h = text_size(hwnd, u"Ag").cy;
  int y = t.top;
  size_t start = 0;
  // The <= lets an empty last line through: "a" with CR LF has length 3, and start = 3 is one
  // more, empty line. The start after that is beyond the size and ends the loop. Lines below the
  // rectangle are not visited.
  while (start <= text.size() && y < t.bottom) {
    size_t end = text.find(u"\r\n", start);
    if (end == std::u16string_view::npos) end = text.size();
    const std::u16string_view line = text.substr(start, end - start);
    int x = 0;
    size_t from = 0;
    while (from <= line.size()) {
      size_t tab = line.find(u'\t', from);
      const std::u16string_view part = line.substr(from, (tab == std::u16string_view::npos ? line.size() : tab) - from);
      if (!part.empty()) {
        // Each part between tabs is drawn on its own at x. With one stop of 40, "ab", a tab and
        // "c", where "ab" is 14 wide, "c" is drawn at 40.
        RECT r{t.left + x, y, t.right, y + h};
        draw_label(dc, hwnd, part, r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX, enabled, COLOR_WINDOWTEXT);
        x += text_size(hwnd, part).cx;
      }
      if (tab == std::u16string_view::npos) break;
      const int next = next_tab_stop(x, stops);
      x = next < 0 ? x + text_size(hwnd, u" ").cx : next;
      from = tab + 1;
    }
    y += h;
    start = end + 2;
  }
}

}  // namespace

// Draws the background, then the text, then a caret if the edit has the focus. The text comes from
// the caller rather than from the window, so what is shown may differ from what is stored.
void draw_edit_look(HWND hwnd, HDC dc, std::u16string_view shown, bool focused, const std::vector<int>& tab_px) {
  if (!dc) return;
  const DWORD style = style_of(hwnd);
  const bool enabled = IsWindowEnabled(hwnd);
  RECT c = client(hwnd);
  fill_sys(dc, c, !enabled || (style & ES_READONLY) ? COLOR_3DFACE : COLOR_WINDOW);
  RECT t{c.left + 2, c.top + 1, c.right - 2, c.bottom - 1};
  // Custom stops need the line-by-line path, which draws left-aligned, unwrapped text and returns
  // before the caret.
  if ((style & ES_MULTILINE) && !tab_px.empty() && shown.find(u'\t') != std::u16string_view::npos) {
    draw_tabbed_lines(dc, hwnd, shown, t, enabled, tab_px);
    return;
  }
  UINT fmt = DT_NOPREFIX | DT_EXPANDTABS;
  if (style & ES_MULTILINE)
    fmt |= DT_WORDBREAK;
  else
    fmt |= DT_SINGLELINE | DT_VCENTER;
  // Centre goes before right when a style has both bits.
  if (style & ES_CENTER) fmt |= DT_CENTER;
  else if (style & ES_RIGHT) fmt |= DT_RIGHT;
  draw_label(dc, hwnd, shown, t, fmt, enabled, COLOR_WINDOWTEXT);
  if (focused && enabled) {
    // The caret at the end of the text.
    const SIZE ts = text_size(hwnd, shown);
    // Text wider than the field would put the caret outside, so it is held to the last pixel
    // column of the text area.
    const int x = std::min<int>(t.left + ts.cx, t.right - 1);
    const int h = text_size(hwnd, u"Ag").cy;
    const int y = (style & ES_MULTILINE) ? t.top : (c.top + c.bottom - h) / 2;
    RECT caret{x, y, x + 1, y + h};
    fill_sys(dc, caret, COLOR_WINDOWTEXT);
  }
}

void draw_list_look(HWND hwnd, HDC dc, const std::vector<ListRow>& rows, bool focused, const std::vector<int>& tab_px) {
  if (!dc) return;
  const bool enabled = IsWindowEnabled(hwnd);
  const RECT c = client(hwnd);
  fill_sys(dc, c, enabled ? COLOR_WINDOW : COLOR_3DFACE);
  for (const auto& r : rows) {
    // Expects rows from top to bottom: the first one that starts below the client area ends the
    // drawing.
    if (r.rect.top >= c.bottom) break;
    // Filled before the text, which draw_label draws with a transparent background.
    if (r.selected) fill_sys(dc, r.rect, COLOR_HIGHLIGHT);
    RECT t{r.rect.left + 2, r.rect.top, r.rect.right - 2, r.rect.bottom};
    const int colour = r.selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT;
    // Without own stops DrawTextW can expand the tabs itself in a single call.
    if (tab_px.empty() || r.text.find(u'\t') == std::u16string::npos) {
      draw_label(dc, hwnd, r.text, t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS, enabled, colour);
    } else {
      // Each tab moves on to the list's next stop.
      const std::u16string_view text = r.text;
      int x = 0;
      size_t from = 0;
      // The same walk as in draw_tabbed_lines, for a single line. The selection colour is passed
      // to every part, so a row with tabs looks as uniform as one without.
      while (from <= text.size()) {
        const size_t tab = text.find(u'\t', from);
        const std::u16string_view part = text.substr(from, (tab == std::u16string_view::npos ? text.size() : tab) - from);
        if (!part.empty()) {
          RECT p{t.left + x, t.top, t.right, t.bottom};
          draw_label(dc, hwnd, part, p, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, enabled, colour);
          x += text_size(hwnd, part).cx;
        }
        if (tab == std::u16string_view::npos) break;
        const int next = next_tab_stop(x, tab_px);
        x = next < 0 ? x + text_size(hwnd, u" ").cx : next;
        from = tab + 1;
      }
    }
    // Drawn last, because DrawFocusRect inverts what is already there, and a later fill would
    // cover it.
    if (r.caret && focused) {
      RECT f = r.rect;
      DrawFocusRect(dc, &f);
    }
  }
}

// Draws the frame around the field, the drop button if there is one, and the text only if nothing
// else shows it.
void draw_combo_look(HWND hwnd, HDC dc, std::u16string_view text, RECT field, RECT button, bool has_edit, bool focused,
                     bool owner_drawn) {
  if (!dc) return;
  const bool enabled = IsWindowEnabled(hwnd);
  RECT c = client(hwnd);
  // The frame ends 3 pixels below the field, not at the window's bottom, so the rest of a taller
  // control keeps the face colour.
  RECT frame{c.left, c.top, c.right, field.bottom + 3};
  fill_sys(dc, c, COLOR_3DFACE);
  fill_sys(dc, frame, enabled ? COLOR_WINDOW : COLOR_3DFACE);
  DrawEdge(dc, &frame, EDGE_SUNKEN, BF_RECT);
  // An empty rectangle means that the combo box has no drop button.
  if (!IsRectEmpty(&button)) {
    fill_sys(dc, button, COLOR_3DFACE);
    RECT b = button;
    DrawEdge(dc, &b, EDGE_RAISED, BF_RECT);
    draw_arrow(dc, button, Arrow::Down, enabled);
  }
  // With an edit field or an owner the text is not drawn here, and neither are the highlight and
  // the focus rectangle.
  if (has_edit || owner_drawn) return;
  if (focused) fill_sys(dc, field, COLOR_HIGHLIGHT);
  RECT t{field.left + 2, field.top, field.right - 2, field.bottom};
  // DT_NOPREFIX shows an ampersand in the text as it is instead of underlining the next letter.
  draw_label(dc, hwnd, text, t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, enabled,
             focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
  if (focused) DrawFocusRect(dc, &field);
}

}  // namespace platform::win

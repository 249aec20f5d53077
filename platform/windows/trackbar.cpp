// The trackbar: a thumb on a channel between a minimum and a maximum; user
// moves reach the parent as WM_HSCROLL / WM_VSCROLL with TB_* codes.
#include "classic_draw.h"
#include "common_internal.h"

#include <platform/common_controls.h>
#include <platform/system.h>

#include <algorithm>

namespace platform::win {
namespace {

// The thumb is centred on its position and runs from 5 before it to 6 after it, so at either end
// of the channel it still fits within this margin.
constexpr int kMargin = 8;
constexpr int kThumbWidth = 11;

// Geometry is worked out from the range and position whenever it is needed, so a resize leaves
// nothing stale. Position changes go through set_pos, which clamps. User moves also go through
// notify, so a TBM_SETPOS from the program sends the parent nothing.
class Trackbar final : public Control {
 public:
  explicit Trackbar(HWND hwnd) : Control(hwnd) {}

  LRESULT on_message(UINT msg, WPARAM wparam, LPARAM lparam) override {
    switch (msg) {
      case TBM_GETPOS: return pos_;
      case TBM_GETRANGEMIN: return min_;
      case TBM_GETRANGEMAX: return max_;
      case TBM_SETPOS: set_pos(static_cast<int>(lparam), wparam != 0); return 0;
      case TBM_SETRANGE:
        // Each end is a 16-bit word and the SHORT cast keeps its sign: 0xFFF6 becomes -10, not
        // 65526.
        min_ = static_cast<SHORT>(LOWORD(static_cast<DWORD>(lparam)));
        max_ = static_cast<SHORT>(HIWORD(static_cast<DWORD>(lparam)));
        // Setting the same position again pulls it into the new range: 80 becomes 50 when the
        // range shrinks to 0..50.
        set_pos(pos_, wparam != 0);
        return 0;
      case TBM_SETRANGEMIN: min_ = static_cast<int>(lparam); set_pos(pos_, wparam != 0); return 0;
      case TBM_SETRANGEMAX: max_ = static_cast<int>(lparam); set_pos(pos_, wparam != 0); return 0;
      case TBM_SETTIC:
        // The two ends are refused because paint draws them anyway.
        if (static_cast<int>(lparam) <= min_ || static_cast<int>(lparam) >= max_) return FALSE;
        tics_.push_back(static_cast<int>(lparam));
        return TRUE;
      // The tick loop in paint advances by this amount and would not end with a step of zero.
      case TBM_SETTICFREQ: freq_ = std::max(1, static_cast<int>(wparam)); return 0;
      case TBM_SETPAGESIZE: return std::exchange(page_, static_cast<int>(lparam));
      case TBM_SETLINESIZE: return std::exchange(line_, static_cast<int>(lparam));
      case TBM_GETTHUMBRECT:
        if (lparam) *reinterpret_cast<RECT*>(lparam) = thumb_rect();
        return 0;
      case TBM_GETCHANNELRECT:
        if (lparam) *reinterpret_cast<RECT*>(lparam) = channel_rect();
        return 0;
      // Without this a dialog would use the arrow keys to move between its controls.
      case WM_GETDLGCODE: return DLGC_WANTARROWS;
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        focused_ = msg == WM_SETFOCUS;
        redraw();
        return 0;
      // Targets are passed on without a range check, since set_pos clamps them.
      case WM_KEYDOWN: {
        switch (wparam) {
          case VK_LEFT:
          case VK_UP: move_by_user(pos_ - line_, TB_LINEUP); break;
          case VK_RIGHT:
          case VK_DOWN: move_by_user(pos_ + line_, TB_LINEDOWN); break;
          case VK_PRIOR: move_by_user(pos_ - page_, TB_PAGEUP); break;
          case VK_NEXT: move_by_user(pos_ + page_, TB_PAGEDOWN); break;
          case VK_HOME: move_by_user(min_, TB_TOP); break;
          case VK_END: move_by_user(max_, TB_BOTTOM); break;
          default: return 0;
        }
        return 0;
      }
      case WM_LBUTTONDOWN: {
        const POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
        const RECT t = thumb_rect();
        if (PtInRect(&t, p)) return 0;
        // A click beside the thumb pages toward the click.
        const bool before = vertical() ? p.y < t.top : p.x < t.left;
        // The thumb moves one page, not to the click itself: from 50 with a page of 20, a click
        // before it gives 30.
        move_by_user(before ? pos_ - page_ : pos_ + page_, before ? TB_PAGEUP : TB_PAGEDOWN);
        return 0;
      }
      case WM_PAINT: paint(); return 0;
      // Paint fills the whole client area, so erasing first would only add flicker.
      case WM_ERASEBKGND: return 1;
      default: return default_proc(msg, wparam, lparam);
    }
  }

  // Drags the thumb to a position, as the mouse does.
  Status user_select(int position) override {
    if (auto s = user_can_reach(hwnd()); !s) return s;
    // A keyboard move is clamped, but here a position outside the range is an error and changes
    // nothing.
    if (position < min_ || position > max_) return Error::win32(ERROR_INVALID_INDEX, "script: position out of range");
    SetFocus(hwnd());
    // The position is stored before the parent is told, because notify packs pos_ into the message
    // and a handler may ask for it.
    set_pos(position, true);
    notify(TB_THUMBTRACK);
    notify(TB_THUMBPOSITION);
    notify(TB_ENDTRACK);
    return {};
  }
  int user_selection() const override { return pos_; }

 private:
  bool vertical() const { return style() & TBS_VERT; }
  void redraw() { InvalidateRect(hwnd(), nullptr, TRUE); }

  void set_pos(int p, bool repaint) {
    // std::clamp needs its low bound not above its high one. While the range is reversed, say 200
    // to 100 between two messages, the position settles at min_.
    pos_ = std::clamp(p, min_, std::max(min_, max_));
    if (repaint) redraw();
  }

  // Only the two thumb codes carry the position, cut to 16 bits; for the others the parent has to
  // ask with TBM_GETPOS.
  void notify(WORD code) {
    if (HWND p = parent())
      SendMessageW(p, vertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, code == TB_THUMBTRACK || code == TB_THUMBPOSITION ? static_cast<WORD>(pos_) : 0),
                   reinterpret_cast<LPARAM>(hwnd()));
  }

  // A move that clamping cancels, such as a key press at the end of the range, still sends both
  // notifications.
  void move_by_user(int p, WORD code) {
    set_pos(p, true);
    notify(code);
    notify(TB_ENDTRACK);
  }

  RECT channel_rect() const {
    const RECT c = client_of(hwnd());
    // The channel is 4 thick and centred: a 200 by 30 horizontal client gives 8..192 across and
    // 13..17 down.
    if (vertical()) return RECT{c.right / 2 - 2, kMargin, c.right / 2 + 2, c.bottom - kMargin};
    return RECT{kMargin, c.bottom / 2 - 2, c.right - kMargin, c.bottom / 2 + 2};
  }

  RECT thumb_rect() const {
    const RECT ch = channel_rect();
    // At least 1, so that an empty range does not divide by zero.
    const int span = std::max(1, max_ - min_);
    const int len = thumb_len_;
    if (vertical()) {
      const int y = ch.top + MulDiv(pos_ - min_, ch.bottom - ch.top, span);
      const int cx = (ch.left + ch.right) / 2;
      // The length lies across the channel and the width along it. The far edge is the near edge
      // plus the full size, so halving an odd 21 loses no pixel.
      return RECT{cx - len / 2, y - kThumbWidth / 2, cx - len / 2 + len, y - kThumbWidth / 2 + kThumbWidth};
    }
    // For a channel of 8..192 and a range of 0..100, position 50 gives 8 + 92 = 100, and the thumb
    // spans 95..106.
    const int x = ch.left + MulDiv(pos_ - min_, ch.right - ch.left, span);
    const int cy = (ch.top + ch.bottom) / 2;
    return RECT{x - kThumbWidth / 2, cy - len / 2, x - kThumbWidth / 2 + kThumbWidth, cy - len / 2 + len};
  }

  void paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd(), &ps);
    if (dc) {
      const RECT c = client_of(hwnd());
      fill_sys(dc, c, COLOR_3DFACE);
      RECT ch = channel_rect();
      DrawEdge(dc, &ch, EDGE_SUNKEN, BF_RECT);
      if (!(style() & TBS_NOTICKS)) {
        // Ticks at the ends, every frequency step with TBS_AUTOTICKS, and
        // those set one by one.
        std::vector<int> at = {min_, max_};
        // The loop starts one step in and stops short of max_, as both ends are already listed:
        // 0..100 with a step of 25 adds 25, 50 and 75.
        if (style() & TBS_AUTOTICKS)
          for (int v = min_ + freq_; v < max_; v += freq_) at.push_back(v);
        at.insert(at.end(), tics_.begin(), tics_.end());
        // This is the mapping thumb_rect uses, so a tick lines up with the thumb at the same
        // value.
        const int span = std::max(1, max_ - min_);
        for (int v : at) {
          RECT tick;
          if (vertical()) {
            const int y = ch.top + MulDiv(v - min_, ch.bottom - ch.top, span);
            tick = RECT{c.right - 6, y, c.right - 3, y + 1};
          } else {
            const int x = ch.left + MulDiv(v - min_, ch.right - ch.left, span);
            tick = RECT{x, c.bottom - 6, x + 1, c.bottom - 3};
          }
          fill_sys(dc, tick, COLOR_BTNTEXT);
        }
      }
      // Drawn after the channel and ticks so that it covers them.
      if (!(style() & TBS_NOTHUMB)) {
        RECT t = thumb_rect();
        fill_sys(dc, t, COLOR_3DFACE);
        DrawEdge(dc, &t, EDGE_RAISED, BF_RECT);
      }
      if (focused_) {
        RECT f = c;
        DrawFocusRect(dc, &f);
      }
    }
    EndPaint(hwnd(), &ps);
  }

  int min_ = 0;
  int max_ = 100;
  int pos_ = 0;
  int line_ = 1;
  int page_ = 20;
  int freq_ = 1;
  int thumb_len_ = 21;
  std::vector<int> tics_;
  bool focused_ = false;
};

}  // namespace

ControlClass trackbar_class() {
  ControlClass c;
  c.name = TRACKBAR_CLASSW;
  // Each window gets its own Trackbar, so no state is shared between controls.
  c.create = [](HWND hwnd, const CREATESTRUCTW&) { return std::make_unique<Trackbar>(hwnd); };
  return c;
}

}  // namespace platform::win

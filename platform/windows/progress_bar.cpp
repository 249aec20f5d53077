// The progress bar: a sunken frame filled from the left in proportion to the
// position within the range. Positions are held within the range.
#include "classic_draw.h"
#include "common_internal.h"

#include <platform/common_controls.h>
#include <platform/progress_bar.h>
#include <platform/system.h>

#include <algorithm>
#include <utility>

namespace platform::win {
namespace {

// Keeps min_ <= pos_ <= max_ at all times; set_range and set_pos are the only writers of those
// fields, and both clamp.
class ProgressBar final : public Control {
 public:
  explicit ProgressBar(HWND hwnd) : Control(hwnd) {}

  LRESULT on_message(UINT msg, WPARAM wparam, LPARAM lparam) override {
    switch (msg) {
      case PBM_SETRANGE: {
        // Packed before set_range overwrites the fields, because the message answers with the old
        // range.
        const LRESULT old = MAKELPARAM(static_cast<WORD>(min_), static_cast<WORD>(max_));
        // Each half is read as signed: 0xFFF6 becomes -10, not 65526.
        set_range(static_cast<SHORT>(LOWORD(static_cast<DWORD>(lparam))),
                  static_cast<SHORT>(HIWORD(static_cast<DWORD>(lparam))));
        return old;
      }
      case PBM_SETPOS: return set_pos(static_cast<int>(wparam));
      case PBM_GETPOS: return pos_;
      case PBM_SETBARCOLOR: {
        const COLORREF old = std::exchange(bar_, static_cast<COLORREF>(lparam));
        redraw();
        return static_cast<LRESULT>(old);
      }
      case PBM_GETBARCOLOR: return static_cast<LRESULT>(bar_);
      case WM_PAINT: paint(); return 0;
      default: return default_proc(msg, wparam, lparam);
    }
  }

 private:
  void redraw() { InvalidateRect(hwnd(), nullptr, TRUE); }

  void set_range(int low, int high) {
    min_ = low;
    // A high end below the low one collapses the range: 50 to 20 becomes 50 to 50. This must come
    // before the clamp, which needs min_ <= max_.
    max_ = std::max(low, high);
    pos_ = std::clamp(pos_, min_, max_);
    redraw();
  }
  // Returns the position before the change. In the range 0 to 100, a request for 150 stores 100.
  LRESULT set_pos(int pos) {
    const int old = std::exchange(pos_, std::clamp(pos, min_, max_));
    redraw();
    return old;
  }

  void paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd(), &ps);
    if (dc) {
      RECT c = client_of(hwnd());
      fill_sys(dc, c, COLOR_3DFACE);
      DrawEdge(dc, &c, EDGE_SUNKEN, BF_RECT);
      // Two pixels on each side keep the fill off the sunken edge.
      RECT inside{c.left + 2, c.top + 2, c.right - 2, c.bottom - 2};
      const int span = max_ - min_;
      // An empty range draws the frame alone, which also keeps a zero divisor from MulDiv.
      if (span > 0 && inside.right > inside.left && inside.bottom > inside.top) {
        RECT filled = inside;
        // Position 25 of 0 to 100 in a width of 196 fills 49 pixels.
        filled.right = inside.left + MulDiv(pos_ - min_, inside.right - inside.left, span);
        if (filled.right > filled.left) {
          // Both special values stand for the system highlight colour, looked up at each paint so
          // that a changed scheme shows.
          const COLORREF colour = bar_ == CLR_DEFAULT || bar_ == CLR_NONE ? GetSysColor(COLOR_HIGHLIGHT) : bar_;
          HBRUSH brush = CreateSolidBrush(colour);
          FillRect(dc, &filled, brush);
          DeleteObject(brush);
        }
      }
    }
    EndPaint(hwnd(), &ps);
  }

  int min_ = 0;
  int max_ = 100;
  int pos_ = 0;
  COLORREF bar_ = CLR_DEFAULT;
};

}  // namespace

ControlClass progress_bar_class() {
  ControlClass c;
  c.name = PROGRESS_CLASSW;
  c.create = [](HWND hwnd, const CREATESTRUCTW&) { return std::make_unique<ProgressBar>(hwnd); };
  return c;
}

}  // namespace platform::win

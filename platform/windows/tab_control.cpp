// The tab control: one row of tabs over a display area; a click on another
// tab asks the parent first (TCN_SELCHANGING, TRUE refuses) and tells it
// after (TCN_SELCHANGE).
#include "classic_draw.h"
#include "common_internal.h"

#include <platform/common_controls.h>
#include <platform/text.h>

#include <algorithm>

namespace platform::win {
namespace {

// Shared by tab_rect, TCM_ADJUSTRECT and paint, which must agree on where the tabs end and the
// pages begin.
constexpr int kTabHeight = 20;
// Added once to the text width; as the label is centred, half of it falls on either side.
constexpr int kTabPad = 12;

// Holds the tabs in order and the index of the selected one. Mouse clicks and arrow keys go
// through change_to, which lets the parent refuse; TCM_SETCURSEL sets the index directly and sends
// no notification. Tab positions are not stored: tab_rect adds up the widths, and hit testing,
// painting and scripts all use it, so they agree. Pages are the parent's business, which it places
// with TCM_ADJUSTRECT and switches on TCN_SELCHANGE.
class TabControl final : public Control {
 public:
  explicit TabControl(HWND hwnd) : Control(hwnd) {}

  LRESULT on_message(UINT msg, WPARAM wparam, LPARAM lparam) override {
    const int i = static_cast<int>(wparam);
    switch (msg) {
      case TCM_GETITEMCOUNT: return static_cast<LRESULT>(items_.size());
      case TCM_INSERTITEMW: {
        const auto* it = reinterpret_cast<const TCITEMW*>(lparam);
        if (!it || i < 0) return -1;
        Item item;
        set_item(item, *it);
        // An index past the end appends: 10 with three tabs present becomes 3, which is also the
        // value returned.
        const size_t at = std::min(static_cast<size_t>(i), items_.size());
        items_.insert(items_.begin() + static_cast<ptrdiff_t>(at), item);
        // The same tab stays selected when one is put before it: with tab 1 selected, an insertion
        // at 0 makes it 2. The first tab put into an empty control becomes selected, without a
        // notification.
        if (sel_ >= static_cast<int>(at)) ++sel_;
        if (sel_ < 0) sel_ = 0;
        InvalidateRect(hwnd(), nullptr, TRUE);
        return static_cast<LRESULT>(at);
      }
      case TCM_SETITEMW: {
        const auto* it = reinterpret_cast<const TCITEMW*>(lparam);
        if (!it || !valid(i)) return FALSE;
        set_item(items_[static_cast<size_t>(i)], *it);
        InvalidateRect(hwnd(), nullptr, TRUE);
        return TRUE;
      }
      case TCM_GETITEMW: {
        auto* it = reinterpret_cast<TCITEMW*>(lparam);
        if (!it || !valid(i)) return FALSE;
        const Item& item = items_[static_cast<size_t>(i)];
        if ((it->mask & TCIF_TEXT) && it->pszText && it->cchTextMax > 0)
          copy_to_fixed(std::span<WCHAR>(it->pszText, static_cast<size_t>(it->cchTextMax)), item.text);
        if (it->mask & TCIF_IMAGE) it->iImage = item.image;
        if (it->mask & TCIF_PARAM) it->lParam = item.param;
        if (it->mask & TCIF_STATE) it->dwState = item.state & it->dwStateMask;
        return TRUE;
      }
      case TCM_DELETEALLITEMS:
        items_.clear();
        sel_ = -1;
        InvalidateRect(hwnd(), nullptr, TRUE);
        return TRUE;
      case TCM_GETCURSEL: return sel_;
      // Returns the index selected before, or -1 for a bad index, which leaves the selection as it
      // was.
      case TCM_SETCURSEL: {
        if (!valid(i)) return -1;
        const int old = sel_;
        sel_ = i;
        InvalidateRect(hwnd(), nullptr, TRUE);
        return old;
      }
      case TCM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lparam);
        if (!r || !valid(i)) return FALSE;
        *r = tab_rect(i);
        return TRUE;
      }
      case TCM_ADJUSTRECT: {
        auto* r = reinterpret_cast<RECT*>(lparam);
        if (!r) return 0;
        // FALSE: the display area of a window rectangle; TRUE: the reverse.
        if (wparam) {
          // Must undo the other branch exactly. With 20 pixel tabs, a window of 0,0,200,100 has
          // the display area 4,24,196,96, and this turns it back.
          r->left -= 4, r->top -= kTabHeight + 4, r->right += 4, r->bottom += 4;
        } else {
          r->left += 4, r->top += kTabHeight + 4, r->right -= 4, r->bottom -= 4;
        }
        return 0;
      }
      case TCM_SETTOOLTIPS: tooltips_ = reinterpret_cast<HWND>(wparam); return 0;
      case TCM_GETTOOLTIPS: return reinterpret_cast<LRESULT>(tooltips_);
      case WM_SETFONT:
        font_ = reinterpret_cast<HFONT>(wparam);
        // The cached widths belong to the old font; -1 makes width_of measure again when next
        // asked.
        for (auto& item : items_) item.width = -1;
        return 0;
      case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
      // Without this a dialog would take the arrow keys for moving between controls, and
      // WM_KEYDOWN below would not see them.
      case WM_GETDLGCODE: return DLGC_WANTARROWS;
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        focused_ = msg == WM_SETFOCUS;
        InvalidateRect(hwnd(), nullptr, FALSE);
        return 0;
      case WM_LBUTTONDOWN: {
        const int at = tab_at(POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
        if (at >= 0) change_to(at);
        return 0;
      }
      case WM_KEYDOWN:
        // Moves one tab and stops at either end. With no tabs sel_ is -1, and neither test passes.
        if (wparam == VK_LEFT && sel_ > 0) change_to(sel_ - 1);
        if (wparam == VK_RIGHT && sel_ + 1 < static_cast<int>(items_.size())) change_to(sel_ + 1);
        return 0;
      case WM_PAINT: paint(); return 0;
      // Claims the background as erased, so that the display area is not wiped under the pages.
      case WM_ERASEBKGND: return 1;
      default: return default_proc(msg, wparam, lparam);
    }
  }

  Status user_select(int index) override {
    if (auto s = user_can_reach(hwnd()); !s) return s;
    if (!valid(index)) return Error::win32(ERROR_INVALID_INDEX, "script: no such tab");
    const RECT r = tab_rect(index);
    // Clicks as a user would, so the parent may still refuse; success here means the click was
    // made, and user_selection tells the outcome.
    mouse_click(hwnd(), centre_of(r));
    return {};
  }
  std::vector<std::u16string> user_items() const override {
    std::vector<std::u16string> v;
    for (const auto& i : items_) v.push_back(i.text);
    return v;
  }
  int user_selection() const override { return sel_; }

 private:
  struct Item {
    std::u16string text;
    int image = -1;
    LPARAM param = 0;
    DWORD state = 0;
    mutable int width = -1;  // of the text in the font, until either changes
  };

  bool valid(int i) const { return i >= 0 && i < static_cast<int>(items_.size()); }

  // Changes just the fields named in the mask, so TCM_SETITEMW can update one and keep the rest.
  // State bits are merged: state 5 with state mask 3 and new value 2 gives 6.
  static void set_item(Item& item, const TCITEMW& it) {
    if ((it.mask & TCIF_TEXT) && it.pszText) {
      item.text = it.pszText;
      item.width = -1;
    }
    if (it.mask & TCIF_IMAGE) item.image = it.iImage;
    if (it.mask & TCIF_PARAM) item.param = it.lParam;
    if (it.mask & TCIF_STATE) item.state = (item.state & ~it.dwStateMask) | (it.dwState & it.dwStateMask);
  }

  // The index must be valid, as width_of does not check it. With texts 30 and 40 wide, tab 0 spans
  // x 2 to 44 and tab 1 spans 44 to 96.
  RECT tab_rect(int index) const {
    int x = 2;
    for (int i = 0; i < index; ++i) x += width_of(i);
    return RECT{x, 2, x + width_of(index), 2 + kTabHeight};
  }
  int width_of(int i) const {
    if (fixed_w_ > 0) return fixed_w_;
    const Item& item = items_[static_cast<size_t>(i)];
    // Measured on first use and kept; the field is mutable so that this can happen in const
    // methods such as tab_rect.
    if (item.width < 0) item.width = text_size(hwnd(), item.text).cx;
    return item.width + kTabPad;
  }
  int tab_at(POINT p) const {
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
      const RECT r = tab_rect(i);
      // PtInRect leaves out the right and bottom edges, so a point on the border of two tabs
      // belongs to the right one.
      if (PtInRect(&r, p)) return i;
    }
    return -1;
  }

  // The order matters to the parent: during TCN_SELCHANGING, TCM_GETCURSEL still gives the old
  // tab, whose page can be checked or saved, and during TCN_SELCHANGE it gives the new one.
  // Choosing the current tab again sends nothing.
  void change_to(int index) {
    if (index == sel_) return;
    NMHDR h{};
    if (notify_parent(h, TCN_SELCHANGING)) return;
    sel_ = index;
    InvalidateRect(hwnd(), nullptr, TRUE);
    NMHDR c{};
    notify_parent(c, TCN_SELCHANGE);
  }

  void paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd(), &ps);
    if (dc) {
      const RECT c = client_of(hwnd());
      // The display area is left alone: pages and controls over it draw
      // themselves, as the OS's clipping of siblings leaves them.
      fill_sys(dc, RECT{c.left, c.top, c.right, c.top + kTabHeight + 2}, COLOR_3DFACE);
      RECT body{c.left, c.top + kTabHeight, c.right, c.bottom};
      DrawEdge(dc, &body, EDGE_RAISED, BF_RECT);
      for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        RECT t = tab_rect(i);
        const bool cur = i == sel_;
        // The selected tab stands out: 2,2,44,22 grows to 0,0,46,23. Its fill goes two pixels
        // lower still, over the top edge of the body, so that tab and page look joined; for the
        // same reason no tab gets a bottom edge.
        if (cur) InflateRect(&t, 2, 2), t.bottom -= 1;
        fill_sys(dc, RECT{t.left, t.top, t.right, t.bottom + (cur ? 2 : 0)}, COLOR_3DFACE);
        DrawEdge(dc, &t, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
        draw_label(dc, hwnd(), items_[static_cast<size_t>(i)].text, t, DT_CENTER | DT_VCENTER | DT_SINGLELINE, enabled());
        if (cur && focused_) {
          RECT f = t;
          InflateRect(&f, -3, -3);
          DrawFocusRect(dc, &f);
        }
      }
    }
    EndPaint(hwnd(), &ps);
  }

  std::vector<Item> items_;
  // Is -1 exactly when there are no tabs, else a valid index; insertion, deletion and selection
  // all keep this.
  int sel_ = -1;
  int fixed_w_ = 0;
  bool focused_ = false;
  HFONT font_ = nullptr;
  HWND tooltips_ = nullptr;
};

}  // namespace

ControlClass tab_control_class() {
  ControlClass c;
  c.name = WC_TABCONTROLW;
  c.create = [](HWND hwnd, const CREATESTRUCTW&) { return std::make_unique<TabControl>(hwnd); };
  return c;
}

}  // namespace platform::win

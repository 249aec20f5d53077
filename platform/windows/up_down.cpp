// The up-down control: a position in a range, moved by its arrows, asking
// the parent first (UDN_DELTAPOS, non-zero refuses), telling it after
// (WM_VSCROLL / WM_HSCROLL), and showing the position in its buddy.
#include "classic_draw.h"
#include "common_internal.h"

#include <platform/common_controls.h>
#include <platform/format.h>
#include <platform/text.h>

#include <algorithm>
#include <vector>
#include <cstdlib>
#include <map>
#include <mutex>

namespace platform::win {
namespace {

// UDS_ARROWKEYS: the up and down keys typed into the buddy move the up-down
// as its arrows do. The buddy is subclassed for it and gets its procedure
// back when the up-down takes another buddy or goes.
struct BuddyHook {
  // Null once the up-down has let go while buddy_proc has to stay in the buddy's chain.
  HWND updown = nullptr;
  // The procedure the buddy had before; it receives whatever buddy_proc does not take.
  WNDPROC previous = nullptr;
};
// Guards g_hooks. It is not recursive, so it must not be held while a message is sent.
std::mutex g_hooks_mu;
std::map<HWND, BuddyHook> g_hooks;

// The entry is copied under the lock and used after it is released, because the calls below run
// other window procedures that can lead back here.
LRESULT CALLBACK buddy_proc(HWND buddy, UINT msg, WPARAM wparam, LPARAM lparam) {
  BuddyHook hook;
  {
    std::lock_guard lk(g_hooks_mu);
    const auto it = g_hooks.find(buddy);
    if (it == g_hooks.end()) return DefWindowProcW(buddy, msg, wparam, lparam);
    hook = it->second;
    // This is the last message the buddy gets. Erasing the entry keeps a later window with the
    // same handle from finding it, while the copy still forwards this message.
    if (msg == WM_NCDESTROY) g_hooks.erase(it);
  }
  // The two keys go to the up-down and the buddy never sees them; the other keys reach it as
  // usual.
  if (msg == WM_KEYDOWN && (wparam == VK_UP || wparam == VK_DOWN) && hook.updown && IsWindow(hook.updown)) {
    SendMessageW(hook.updown, WM_KEYDOWN, wparam, lparam);
    return 0;
  }
  return CallWindowProcW(hook.previous, buddy, msg, wparam, lparam);
}

void hook_buddy(HWND updown, HWND buddy) {
  if (!buddy || !IsWindow(buddy)) return;
  std::lock_guard lk(g_hooks_mu);
  // Hooking a second time would record buddy_proc as its own predecessor, and forwarding would
  // then call itself without end.
  if (const auto it = g_hooks.find(buddy); it != g_hooks.end()) {
    it->second.updown = updown;  // still in the buddy's chain
    return;
  }
  const auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(buddy, GWLP_WNDPROC));
  // The entry goes in before the procedure is switched, since buddy_proc falls back to
  // DefWindowProcW for a buddy it cannot find.
  g_hooks[buddy] = {updown, previous};
  SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&buddy_proc));
}

void unhook_buddy(HWND updown, HWND buddy) {
  if (!buddy) return;
  std::lock_guard lk(g_hooks_mu);
  const auto it = g_hooks.find(buddy);
  // Another up-down may have taken this buddy since; its hook is left alone.
  if (it == g_hooks.end() || it->second.updown != updown) return;
  // The old procedure can be put back only while ours is the outermost; otherwise this would cut
  // off whoever subclassed later.
  if (IsWindow(buddy) && reinterpret_cast<WNDPROC>(GetWindowLongPtrW(buddy, GWLP_WNDPROC)) == &buddy_proc) {
    SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.previous));
    g_hooks.erase(it);
  } else {
    // Subclassed again after us: our procedure stays in that chain and
    // passes everything on until the buddy goes.
    it->second.updown = nullptr;
  }
}

class UpDown final : public Control {
 public:
  UpDown(HWND hwnd, const CREATESTRUCTW& cs) : Control(hwnd) {
    // Only the wish is noted here; the buddy is looked up and placed in WM_CREATE.
    if ((cs.style & UDS_AUTOBUDDY) && cs.hwndParent) auto_buddy_ = true;
  }

  LRESULT on_message(UINT msg, WPARAM wparam, LPARAM lparam) override {
    switch (msg) {
      case WM_CREATE:
        // The buddy is the window before this one in z-order.
        if (auto_buddy_) set_buddy(GetWindow(hwnd(), GW_HWNDPREV));
        return 0;
      case UDM_SETRANGE32:
        // The first value belongs to the bottom and the second to the top, so min_ may be the
        // larger. The position is not clamped again here.
        min_ = static_cast<int>(wparam);
        max_ = static_cast<int>(lparam);
        return 0;
      case UDM_GETRANGE32:
        if (wparam) *reinterpret_cast<int*>(wparam) = min_;
        if (lparam) *reinterpret_cast<int*>(lparam) = max_;
        return 0;
      case UDM_SETPOS32: {
        const int old = pos_;
        set_pos(static_cast<int>(lparam));
        return old;
      }
      case UDM_GETPOS: {
        bool error = false;
        // The buddy is read first, so a number typed into it counts. The high word is 1 when its
        // text cannot be used, and the low word then holds the last good position.
        const int p = read_buddy(error);
        return MAKELONG(static_cast<WORD>(p), error ? 1 : 0);
      }
      case UDM_GETPOS32: {
        bool error = false;
        const int p = read_buddy(error);
        if (lparam) *reinterpret_cast<BOOL*>(lparam) = error ? TRUE : FALSE;
        return p;
      }
      case UDM_SETBUDDY: return reinterpret_cast<LRESULT>(set_buddy(reinterpret_cast<HWND>(wparam)));
      case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(buddy_);
      case UDM_SETBASE: {
        // Zero reports a refused base. An accepted one rewrites the buddy at once: 255 changes to
        // 0x00FF.
        if (wparam != 10 && wparam != 16) return 0;
        const int old = base_;
        base_ = static_cast<int>(wparam);
        show_in_buddy();
        return old;
      }
      case UDM_GETBASE: return base_;
      case UDM_SETACCEL: {
        // A click or a key press moves by the first increment (the one
        // for no time held); the rest is kept for UDM_GETACCEL.
        const auto* rows = reinterpret_cast<const UDACCEL*>(lparam);
        if (!rows || wparam == 0) return FALSE;
        accel_.assign(rows, rows + wparam);
        return TRUE;
      }
      case UDM_GETACCEL: {
        auto* out = reinterpret_cast<UDACCEL*>(lparam);
        // Copies no more rows than the caller has room for, yet returns the full count, so a call
        // without a buffer tells how many are needed.
        if (out) std::copy_n(accel_.begin(), std::min<size_t>(wparam, accel_.size()), out);
        return static_cast<LRESULT>(accel_.size());
      }
      case WM_LBUTTONDOWN: {
        const RECT c = client_of(hwnd());
        const bool horz = style() & UDS_HORZ;
        // The halves are split as in paint, so the arrow that is seen is the one that is hit.
        const bool first = horz ? GET_X_LPARAM(lparam) < (c.right / 2) : GET_Y_LPARAM(lparam) < (c.bottom / 2);
        // Up (or right) raises the position in a range that runs upward.
        step(horz ? (first ? -1 : 1) : (first ? 1 : -1));
        return 0;
      }
      case WM_LBUTTONUP: return 0;
      case WM_KEYDOWN:
        if (wparam == VK_UP || wparam == VK_RIGHT) step(1);
        if (wparam == VK_DOWN || wparam == VK_LEFT) step(-1);
        return 0;
      case WM_PAINT: paint(); return 0;
      case WM_ERASEBKGND: return 1;
      case WM_DESTROY:
        // The buddy gets its procedure back before this window is gone, so later key presses are
        // not sent to it.
        unhook_buddy(hwnd(), buddy_);
        return default_proc(msg, wparam, lparam);
      default: return default_proc(msg, wparam, lparam);
    }
  }

  // A click on the up arrow.
  Status user_click() override {
    if (auto s = user_can_reach(hwnd()); !s) return s;
    const RECT c = client_of(hwnd());
    // The point lies in the half that steps by +1: three quarters across when horizontal, one
    // quarter down when vertical. A 16 by 20 vertical control is clicked at (8, 5).
    mouse_click(hwnd(), (style() & UDS_HORZ) ? POINT{c.right * 3 / 4, c.bottom / 2} : POINT{c.right / 2, c.bottom / 4});
    return {};
  }
  int user_selection() const override { return pos_; }

 private:
  // Ordering the ends first makes this work for a reversed range such as 100 to 0.
  int clamp(int p) const { return std::clamp(p, std::min(min_, max_), std::max(min_, max_)); }

  void set_pos(int p) {
    pos_ = clamp(p);
    show_in_buddy();
  }

  HWND set_buddy(HWND b) {
    HWND old = buddy_;
    // Setting the same buddy again keeps its hook; a different one releases the old buddy before
    // the new one is hooked.
    if (old != b) unhook_buddy(hwnd(), old);
    buddy_ = b;
    if (b && (style() & UDS_ARROWKEYS)) hook_buddy(hwnd(), b);
    if (b && (style() & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) {
      // The arrows take the buddy's right (or left) end, as the OS places them.
      RECT br{};
      GetWindowRect(b, &br);
      POINT tl{br.left, br.top};
      // GetWindowRect gives screen coordinates, while MoveWindow takes those of the parent's
      // client area.
      ScreenToClient(GetParent(b), &tl);
      // A control without a width yet takes 16 from the buddy.
      const int w = client_of(hwnd()).right ? client_of(hwnd()).right : 16;
      const int h = br.bottom - br.top;
      const int bw = br.right - br.left;
      if (style() & UDS_ALIGNRIGHT) {
        // The two share the buddy's old width: a buddy at x 10 and 100 wide, with arrows of 16,
        // shrinks to 84 and the arrows start at 94.
        MoveWindow(b, tl.x, tl.y, std::max(0, bw - w), h, FALSE);
        MoveWindow(hwnd(), tl.x + std::max(0, bw - w), tl.y, w, h, FALSE);
      } else {
        MoveWindow(b, tl.x + w, tl.y, std::max(0, bw - w), h, FALSE);
        MoveWindow(hwnd(), tl.x, tl.y, w, h, FALSE);
      }
    }
    show_in_buddy();
    return old;
  }

  std::u16string format_pos(int p) const {
    if (base_ == 16) return formatw(u"0x%04X", static_cast<unsigned>(p) & 0xFFFFu);
    // The digits are made without the sign, so that it does not count when they are grouped.
    const std::u16string digits = formatw(u"%d", std::abs(p));
    const bool group = !(style() & UDS_NOTHOUSANDS);
    std::u16string out = p < 0 ? u"-" : u"";
    for (size_t i = 0; i < digits.size(); ++i) {
      // A comma goes in wherever the digits left are a multiple of three: 1234567 has six left at
      // index 1 and three at index 4, giving 1,234,567.
      if (group && i > 0 && (digits.size() - i) % 3 == 0) out.push_back(u',');
      out.push_back(digits[i]);
    }
    return out;
  }

  void show_in_buddy() {
    // The buddy may have been destroyed first, so its handle is checked at each use.
    if (buddy_ && (style() & UDS_SETBUDDYINT) && IsWindow(buddy_)) SetWindowTextW(buddy_, format_pos(pos_).c_str());
  }

  // The position as the buddy shows it, when it shows one.
  int read_buddy(bool& error) {
    // With no number shown in a buddy, pos_ is the only source and there can be no error.
    if (!buddy_ || !(style() & UDS_SETBUDDYINT) || !IsWindow(buddy_)) return pos_;
    std::u16string t = window_text(buddy_);
    std::u16string digits;
    // Undoes the grouping of format_pos, so 1,234 reads as 1234.
    for (char16_t c : t)
      if (c != u',') digits.push_back(c);
    char* end = nullptr;
    const std::string s = to_utf8(trim(std::u16string_view(digits)));
    const long v = std::strtol(s.c_str(), &end, base_ == 16 ? 16 : 10);
    // The whole text must be a number within the range: 12a stops at the a and is refused. An
    // empty text is tested separately because strtol returns 0 for it. On error pos_ keeps its
    // value.
    if (s.empty() || (end && *end) || v < std::min(min_, max_) || v > std::max(min_, max_)) {
      error = true;
      return pos_;
    }
    pos_ = static_cast<int>(v);
    return pos_;
  }

  void step(int direction) {
    if (!enabled()) return;
    bool error = false;
    // A step starts from what the user typed. The error is ignored, as pos_ then still holds the
    // last good value.
    read_buddy(error);
    const int increment = accel_.empty() ? 1 : static_cast<int>(accel_.front().nInc);
    // A direction of 1 heads for max_, whichever end is larger: in the range 100 to 0 it gives a
    // delta of -1.
    const int delta = (max_ >= min_ ? 1 : -1) * direction * increment;
    NMUPDOWN n{};
    n.iPos = pos_;
    n.iDelta = delta;
    if (notify_parent(n.hdr, UDN_DELTAPOS)) return;
    // The delta is taken from the structure, not the local, so a parent that changed iDelta while
    // handling the notification sets the size of the step.
    int next = pos_ + n.iDelta;
    const int lo = std::min(min_, max_), hi = std::max(min_, max_);
    // Wrapping lands on the other end and drops the excess: in 0..100 with UDS_WRAP, 98 plus 5
    // gives 0.
    if (next > hi) next = (style() & UDS_WRAP) ? lo : hi;
    if (next < lo) next = (style() & UDS_WRAP) ? hi : lo;
    // At the end of the range nothing is rewritten, but the scroll messages below are still sent.
    if (next != pos_) {
      set_pos(next);
      InvalidateRect(hwnd(), nullptr, FALSE);
    }
    const UINT scroll = (style() & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    if (HWND p = parent()) {
      SendMessageW(p, scroll, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(pos_)), reinterpret_cast<LPARAM>(hwnd()));
      SendMessageW(p, scroll, MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(pos_)), reinterpret_cast<LPARAM>(hwnd()));
    }
  }

  void paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd(), &ps);
    if (dc) {
      const RECT c = client_of(hwnd());
      const bool horz = style() & UDS_HORZ;
      RECT a = horz ? RECT{0, 0, c.right / 2, c.bottom} : RECT{0, 0, c.right, c.bottom / 2};
      RECT b = horz ? RECT{c.right / 2, 0, c.right, c.bottom} : RECT{0, c.bottom / 2, c.right, c.bottom};
      for (RECT* r : {&a, &b}) {
        fill_sys(dc, *r, COLOR_3DFACE);
        DrawEdge(dc, r, EDGE_RAISED, BF_RECT);
      }
      draw_arrow(dc, a, horz ? Arrow::Left : Arrow::Up, enabled());
      draw_arrow(dc, b, horz ? Arrow::Right : Arrow::Down, enabled());
    }
    EndPaint(hwnd(), &ps);
  }

  // The OS starts an up-down at the range 100 (bottom) to 0 (top).
  int min_ = 100;
  int max_ = 0;
  int pos_ = 0;
  int base_ = 10;
  // Empty until UDM_SETACCEL, and a step is then 1.
  std::vector<UDACCEL> accel_;
  HWND buddy_ = nullptr;
  bool auto_buddy_ = false;
};

}  // namespace

ControlClass up_down_class() {
  ControlClass c;
  c.name = UPDOWN_CLASSW;
  // The creation data is passed along because the constructor reads the style and parent from it.
  c.create = [](HWND hwnd, const CREATESTRUCTW& cs) { return std::make_unique<UpDown>(hwnd, cs); };
  return c;
}

}  // namespace platform::win

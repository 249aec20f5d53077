// Tooltips: a popup that holds tools (a window or a rectangle of it, with a
// text), delays, a maximum width and a tracking position. Nothing moves a
// pointer here: a tip shows when tracking is switched on, or when a script
// rests the mouse over a subclassed tool (script::hover); a shown tip is a
// visible popup that snapshots of its owner include.
#include "classic_draw.h"
#include "common_internal.h"

#include <platform/common_controls.h>
#include <platform/text.h>

#include <algorithm>

namespace platform::win {
namespace {

// Keeps a list of tools and the index of the one whose tip is showing, below 0 for none. A tip
// starts either from TTM_TRACKACTIVATE, at the tracking position, or from hover, at the mouse
// point. Both call show, which has place measure and position the window before it becomes
// visible; paint then draws the text with the same format. The delays are stored and reported, but
// no timer here acts on them.
class Tooltip final : public Control {
  // A tip shows this far below the pointer (or a tracked tip's point).
  static constexpr int kBelowPointer = 20;

 public:
  explicit Tooltip(HWND hwnd) : Control(hwnd) {}

  LRESULT on_message(UINT msg, WPARAM wparam, LPARAM lparam) override {
    // Meaningful just for the messages that carry a tool; for others lparam is something else, and
    // this pointer must not be followed.
    auto* ti = reinterpret_cast<TTTOOLINFOW*>(lparam);
    switch (msg) {
      case TTM_ADDTOOLW: {
        // The V1 size ends with lpszText, the last field read here, so a shorter structure is
        // refused before anything beyond it is touched.
        if (!ti || ti->cbSize < TTTOOLINFOW_V1_SIZE) return FALSE;
        TooltipTool t;
        t.hwnd = ti->hwnd;
        t.id = ti->uId;
        t.flags = ti->uFlags;
        t.rect = ti->rect;
        t.text = text_of(*ti);
        // With TTF_IDISHWND the id is itself a window, and the tool covers its whole client area
        // as it is now; the caller's rectangle is ignored.
        if (t.flags & TTF_IDISHWND) t.rect = client_of(reinterpret_cast<HWND>(t.id));
        state_.tools.push_back(std::move(t));
        return TRUE;
      }
      case TTM_DELTOOLW: {
        const int i = find(ti);
        if (i >= 0) {
          state_.tools.erase(state_.tools.begin() + i);
          if (state_.shown_tool == i) hide();
          else if (state_.shown_tool > i) --state_.shown_tool;
        }
        return 0;
      }
      case TTM_UPDATETIPTEXTW: {
        const int i = find(ti);
        if (i < 0) return 0;
        state_.tools[static_cast<size_t>(i)].text = text_of(*ti);
        // The window's size follows from the text, so a tip on show is measured and placed again.
        if (state_.shown_tool == i) place();
        return 0;
      }
      case TTM_GETTEXTW: {
        const int i = find(ti);
        if (i < 0 || !ti->lpszText) return 0;
        // wParam gives the room in characters; zero counts as 80.
        const size_t room = wparam ? wparam : 80;
        copy_to_fixed(std::span<WCHAR>(ti->lpszText, room), state_.tools[static_cast<size_t>(i)].text);
        return 0;
      }
      case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(state_.tools.size());
      case TTM_SETDELAYTIME: {
        // The cast to SHORT keeps the sign: a low word of 0xFFFF becomes -1, which asks for the
        // default.
        const int v = static_cast<SHORT>(LOWORD(static_cast<DWORD>(lparam)));
        switch (wparam) {
          case TTDT_AUTOMATIC: {
            // One value sets all three delays: 200 gives 200 initial, 2000 autopop and 40 reshow.
            // A negative value gives 500, 5000 and 100, the same defaults as the single settings
            // below.
            const int base = v < 0 ? 500 : v;
            state_.delay_initial = base;
            state_.delay_autopop = base * 10;
            state_.delay_reshow = base / 5;
            break;
          }
          case TTDT_INITIAL: state_.delay_initial = v < 0 ? 500 : v; break;
          case TTDT_AUTOPOP: state_.delay_autopop = v < 0 ? 5000 : v; break;
          case TTDT_RESHOW: state_.delay_reshow = v < 0 ? 100 : v; break;
          default: break;
        }
        return 0;
      }
      case TTM_GETDELAYTIME:
        switch (wparam) {
          case TTDT_INITIAL: return state_.delay_initial;
          case TTDT_AUTOPOP: return state_.delay_autopop;
          case TTDT_RESHOW: return state_.delay_reshow;
          default: return state_.delay_initial;
        }
      // Returns the width set before. A negative width means no wrapping, see format and place.
      case TTM_SETMAXTIPWIDTH: return std::exchange(state_.max_width, static_cast<int>(lparam));
      case TTM_TRACKACTIVATE: {
        const int i = find(ti);
        // Any activation that does not name a known tool with TTF_TRACK ends tracking, just as a
        // deactivation does. The flag must be set before show, because place picks its point by
        // it.
        if (wparam && i >= 0 && (state_.tools[static_cast<size_t>(i)].flags & TTF_TRACK)) {
          state_.tracking = true;
          show(i);
        } else {
          state_.tracking = false;
          hide();
        }
        return 0;
      }
      case TTM_TRACKPOSITION:
        // The macros keep the sign, so positions left of or above the main screen survive. The
        // point is kept even while not tracking and serves the next activation.
        state_.track_pos = POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
        if (state_.tracking) place();
        return 0;
      case WM_SETFONT: font_ = reinterpret_cast<HFONT>(wparam); return 0;
      case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
      case WM_PAINT: paint(); return 0;
      case WM_ERASEBKGND: return 1;
      default: return default_proc(msg, wparam, lparam);
    }
  }

  const TooltipState& state() const { return state_; }

  // Shows the tip of the subclassed tool under a point of hwnd, if any.
  bool hover(HWND window, POINT at) {
    if (!state_.active) return false;
    for (size_t i = 0; i < state_.tools.size(); ++i) {
      const auto& t = state_.tools[i];
      // Tools without TTF_SUBCLASS get no mouse from here, and tracked tools are placed by their
      // program. Of overlapping tools the one added first wins.
      if (!(t.flags & TTF_SUBCLASS) || (t.flags & TTF_TRACK)) continue;
      const HWND over = (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.hwnd;
      if (over != window || !PtInRect(&t.rect, at)) continue;
      POINT screen = at;
      ClientToScreen(window, &screen);
      // Stored already moved below the pointer; place takes the distance off again to get the
      // pointer back. A pointer at y 200 is kept as 220.
      hover_at_ = POINT{screen.x, screen.y + kBelowPointer};
      show(static_cast<int>(i));
      return true;
    }
    hide();
    return false;
  }

 private:
  static std::u16string text_of(const TTTOOLINFOW& ti) {
    // The callback mark and resource ids are not pointers to text, so they must be sorted out
    // before the string is read. They give an empty text.
    if (!ti.lpszText || ti.lpszText == LPSTR_TEXTCALLBACKW || IS_INTRESOURCE(ti.lpszText)) return {};
    return ti.lpszText;
  }

  // A tool is known by window and id together, so two windows may use the same id. A null pointer
  // gives -1, like an unknown tool.
  int find(const TTTOOLINFOW* ti) const {
    if (!ti) return -1;
    for (size_t i = 0; i < state_.tools.size(); ++i)
      if (state_.tools[i].hwnd == ti->hwnd && state_.tools[i].id == ti->uId) return static_cast<int>(i);
    return -1;
  }

  // The text as shown: lines break at LF; a maximum width wraps words.
  UINT format() const {
    // Used for measuring and for drawing; were the two to differ, lines would break elsewhere than
    // the window was sized for.
    return DT_LEFT | DT_NOPREFIX | (state_.max_width >= 0 ? DT_WORDBREAK : 0) | DT_EXPANDTABS;
  }

  void show(int i) {
    // Taken before shown_tool changes. The tool's window hears TTN_SHOW when the tip appears or
    // passes to another tool, not when the same tip merely moves.
    const bool was = state_.shown_tool == i && IsWindowVisible(hwnd());
    state_.shown_tool = i;
    place();
    if (!was) {
      ShowWindow(hwnd(), SW_SHOWNOACTIVATE);
      const auto& t = state_.tools[static_cast<size_t>(i)];
      NMHDR h{hwnd(), t.id, TTN_SHOW};
      if (t.hwnd) SendMessageW(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&h));
    }
  }

  void hide() {
    if (state_.shown_tool < 0) return;
    // A copy, not a reference, since hiding the window can run other code that changes the list.
    const auto t = state_.tools[static_cast<size_t>(state_.shown_tool)];
    // Cleared before any message goes out, so a handler that leads back here finds no tip and
    // returns at once.
    state_.shown_tool = -1;
    ShowWindow(hwnd(), SW_HIDE);
    NMHDR h{hwnd(), t.id, TTN_POP};
    if (t.hwnd && IsWindow(t.hwnd)) SendMessageW(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&h));
  }

  void place() {
    if (state_.shown_tool < 0) return;
    const auto& t = state_.tools[static_cast<size_t>(state_.shown_tool)];
    // Just a starting rectangle: DT_CALCRECT replaces its right and bottom with what the text
    // needs.
    RECT r{0, 0, state_.max_width >= 0 ? state_.max_width : 1000, 0};
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font_of(hwnd()));
    // An empty text is measured as one blank, so the tip keeps the height of a line.
    const std::u16string shown = t.text.empty() ? u" " : t.text;
    DrawTextW(dc, shown.c_str(), -1, &r, format() | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // The 8 and 4 are twice the insets of 4 and 2 that paint leaves around the text. A text of 100
    // by 16 without margins makes a window of 108 by 20.
    const int w = r.right + margin_.left + margin_.right + 8, h = r.bottom + margin_.top + margin_.bottom + 4;
    // The point the tip belongs to, and whether it shows below the point.
    const POINT point = state_.tracking ? state_.track_pos : POINT{hover_at_.x, hover_at_.y - kBelowPointer};
    // Hover tips go below the pointer, and so do tracked ones, unless TTF_ABSOLUTE asks for the
    // exact point.
    const bool below = !state_.tracking || !(t.flags & TTF_ABSOLUTE);
    POINT at{point.x, below ? point.y + kBelowPointer : point.y};
    // As the OS places tips: one that would run off the work area moves
    // left onto it, and one that would run past its bottom shows above its
    // point instead.
    RECT work{0, 0, kScreenWidth, kScreenHeight};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The left edge is checked after the right one, so a tip wider than the work area still shows
    // its beginning.
    if (at.x + w > work.right) at.x = work.right - w;
    if (at.x < work.left) at.x = work.left;
    // With the bottom at 768, a point at y 750 and a height of 20, the tip would span 770 to 790,
    // so it goes to 730. An absolute tip is pushed up just as far as needed. The top is checked
    // last and wins.
    if (at.y + h > work.bottom) at.y = below ? point.y - h : work.bottom - h;
    if (at.y < work.top) at.y = work.top;
    SetWindowPos(hwnd(), HWND_TOPMOST, at.x, at.y, w, h, SWP_NOACTIVATE);
    // A new text may leave the size unchanged, so the repaint is asked for explicitly.
    InvalidateRect(hwnd(), nullptr, TRUE);
  }

  void paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd(), &ps);
    if (dc && state_.shown_tool >= 0) {
      RECT c = client_of(hwnd());
      FillRect(dc, &c, UniqueHBrush(CreateSolidBrush(bk_)).get());
      FrameRect(dc, &c, GetSysColorBrush(COLOR_WINDOWFRAME));
      RECT tr{c.left + 4 + margin_.left, c.top + 2 + margin_.top, c.right - 4 - margin_.right, c.bottom - 2 - margin_.bottom};
      HGDIOBJ old = SelectObject(dc, font_of(hwnd()));
      // Keeps the text from painting its own background over the fill.
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, fg_);
      const auto& text = state_.tools[static_cast<size_t>(state_.shown_tool)].text;
      DrawTextW(dc, text.c_str(), -1, &tr, format());
      SelectObject(dc, old);
    }
    EndPaint(hwnd(), &ps);
  }

  TooltipState state_;
  COLORREF bk_ = GetSysColor(COLOR_INFOBK);
  COLORREF fg_ = GetSysColor(COLOR_INFOTEXT);
  RECT margin_{0, 0, 0, 0};
  POINT hover_at_{0, 0};
  HFONT font_ = nullptr;
};

}  // namespace

// CS_SAVEBITS suits a small window that comes and goes: what it covers can be restored without a
// repaint.
ControlClass tooltip_class() {
  ControlClass c;
  c.name = TOOLTIPS_CLASSW;
  c.class_style = CS_DBLCLKS | CS_GLOBALCLASS | CS_SAVEBITS;
  c.create = [](HWND hwnd, const CREATESTRUCTW&) { return std::make_unique<Tooltip>(hwnd); };
  return c;
}

}  // namespace platform::win

namespace platform {

// The state is returned by value, so later changes to the tooltip do not show in it. A handle with
// no Tooltip behind it gives nullopt.
std::optional<TooltipState> tooltip_state(HWND tooltip) {
  auto t = control_as<win::Tooltip>(tooltip);
  if (!t) return std::nullopt;
  return t->state();
}

namespace script {

// Offers the point, in client coordinates of hwnd, to each tooltip window; those with no tool
// there hide their tip. Messages are pumped afterwards so that the tips are painted on return.
// Success does not mean that a tip showed; tooltip_state tells that.
Status hover(HWND hwnd, POINT at) {
  if (auto s = win::user_can_reach(hwnd); !s) return s;
  for (HWND tip : win::windows_of_class(TOOLTIPS_CLASSW))
    if (auto t = control_as<win::Tooltip>(tip)) t->hover(hwnd, at);
  pump_messages();
  return {};
}

}  // namespace script
}  // namespace platform

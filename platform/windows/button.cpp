// Buttons: push, default, check boxes (two- and three-state, plain and
// automatic), radio buttons (plain and automatic), group boxes and owner-drawn
// buttons. A click changes an automatic button's state before the parent
// hears BN_CLICKED, so the parent reads the new state.
#include "classic_draw.h"
#include "controls_internal.h"

#include <algorithm>

namespace platform::win {
namespace {

// One class serves all button types. The type is read from the window style each time, so
// BM_SETSTYLE can change it at run time. A press by mouse (tracking_) or space bar (space_) shows
// the button pushed, and its release ends in click(), which changes the state and tells the
// parent.
class ButtonControl final : public Control {
 public:
  using Control::Control;

  LRESULT on_message(UINT msg, WPARAM wparam, LPARAM lparam) override {
    switch (msg) {
      case WM_GETDLGCODE: return dialog_code();
      case WM_SETTEXT: {
        const LRESULT r = default_proc(msg, wparam, lparam);
        InvalidateRect(hwnd(), nullptr, TRUE);
        return r;
      }
      case WM_ENABLE: InvalidateRect(hwnd(), nullptr, TRUE); return 0;
      case WM_SETFONT:
        font_ = reinterpret_cast<HFONT>(wparam);
        if (lparam) InvalidateRect(hwnd(), nullptr, TRUE);
        return 0;
      case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
      // A group box lies around other controls, so it lets the mouse through to what is beneath
      // it.
      case WM_NCHITTEST: return type() == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
      case BM_GETCHECK: return checkable() ? check_ : 0;
      case BM_SETCHECK: set_check(static_cast<UINT>(wparam)); return 0;
      // The check state takes the low two bits and the flags are added above: checked, pushed and
      // focused gives 1 + 4 + 8 = 13.
      case BM_GETSTATE: return check_ | (pushed_ ? BST_PUSHED : 0) | (focused_ ? BST_FOCUS : 0);
      case BM_SETSTYLE:
        // Only the type bits of wparam are taken, so the other style bits cannot be changed this
        // way.
        set_style_bits(hwnd(), static_cast<DWORD>(wparam) & BS_TYPEMASK, BS_TYPEMASK);
        if (lparam) InvalidateRect(hwnd(), nullptr, TRUE);
        return 0;
      case BM_CLICK:
        // The OS's click on a disabled button goes nowhere.
        if (!enabled() || type() == BS_GROUPBOX) return 0;
        // While this is set, WM_LBUTTONUP counts the release as inside whatever the point. A
        // button of zero size needs that, as its empty rectangle contains no point.
        clicking_ = true;
        mouse_click(hwnd(), POINT{0, 0});
        clicking_ = false;
        return 0;
      case WM_LBUTTONDOWN:
      // The second press of a quick pair can arrive as a double click; handled as a press, it
      // makes both clicks count.
      case WM_LBUTTONDBLCLK:
        if (type() == BS_GROUPBOX) return 0;
        if (GetFocus() != hwnd()) SetFocus(hwnd());
        SetCapture(hwnd());
        tracking_ = true;
        set_pushed(true);
        return 0;
      case WM_LBUTTONUP: {
        if (!tracking_) return 0;
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED: the handler below would
        // otherwise take this for an abandoned press.
        tracking_ = false;
        ReleaseCapture();
        const RECT r = client_of(hwnd());
        const bool inside = clicking_ || PtInRect(&r, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
        // The button comes up before click(), so the parent finds it released when BN_CLICKED
        // arrives.
        set_pushed(false);
        if (inside) click();
        return 0;
      }
      // The capture went elsewhere in the middle of a press: the button comes up and no click
      // follows.
      case WM_CAPTURECHANGED:
        if (tracking_) {
          tracking_ = false;
          set_pushed(false);
        }
        return 0;
      case WM_KEYDOWN:
        if (wparam == VK_SPACE && type() != BS_GROUPBOX) {
          space_ = true;
          // A held key repeats WM_KEYDOWN; set_pushed ignores a state that is already set, so
          // there is no flicker.
          set_pushed(true);
        }
        return 0;
      case WM_KEYUP:
        // space_ asks that the key went down here. If it was pressed in another control and the
        // focus then moved, its release does nothing.
        if (wparam == VK_SPACE && space_) {
          space_ = false;
          set_pushed(false);
          click();
        }
        return 0;
      case WM_CHAR: return 0;
      case WM_SETFOCUS:
        focused_ = true;
        redraw(ODA_FOCUS);
        if (style() & BS_NOTIFY) notify_parent(BN_SETFOCUS);
        return 0;
      case WM_KILLFOCUS:
        focused_ = false;
        // Losing the focus cancels a press in progress without a click.
        if (space_ || tracking_) {
          space_ = tracking_ = false;
          set_pushed(false);
        }
        redraw(ODA_FOCUS);
        if (style() & BS_NOTIFY) notify_parent(BN_KILLFOCUS);
        return 0;
      case WM_PAINT: paint(); return 0;
      default: return default_proc(msg, wparam, lparam);
    }
  }

  // A click from a script. Unlike BM_CLICK it aims at the centre, passes the normal inside test,
  // and reports an error where a click could have no effect on a group box or an empty button.
  Status user_click() override {
    if (type() == BS_GROUPBOX) return Error::win32(ERROR_NOT_SUPPORTED, "script: a group box cannot be clicked");
    const RECT r = client_of(hwnd());
    if (IsRectEmpty(&r)) return Error::win32(ERROR_ACCESS_DENIED, "script: the button has no area to click");
    mouse_click(hwnd(), centre_of(r));
    return {};
  }

 private:
  DWORD type() const { return style() & BS_TYPEMASK; }

  bool checkable() const {
    switch (type()) {
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_3STATE:
      case BS_AUTO3STATE:
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON: return true;
      default: return false;
    }
  }

  bool radio() const { return type() == BS_RADIOBUTTON || type() == BS_AUTORADIOBUTTON; }
  bool three_state() const { return type() == BS_3STATE || type() == BS_AUTO3STATE; }

  LRESULT dialog_code() const {
    switch (type()) {
      case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
      case BS_GROUPBOX: return DLGC_STATIC;
      default: return DLGC_BUTTON;
    }
  }

  // Values above the highest state are cut to it: 2 on a two-state box becomes 1. The tab stop is
  // set before the test for an unchanged state, so it is put right even when the check mark stays
  // as it was.
  void set_check(UINT state) {
    if (!checkable()) return;
    const UINT top = three_state() ? BST_INDETERMINATE : BST_CHECKED;
    if (state > top) state = top;
    // A checked radio button is the one the Tab key lands on in its group.
    if (radio()) set_style_bits(hwnd(), state ? WS_TABSTOP : 0, state ? 0 : WS_TABSTOP);
    if (state == check_) return;
    check_ = state;
    InvalidateRect(hwnd(), nullptr, TRUE);
  }

  void set_pushed(bool on) {
    if (on == pushed_) return;
    pushed_ = on;
    redraw(ODA_SELECT);
  }

  // What a completed click does: the automatic state change, then BN_CLICKED.
  void click() {
    // Only the automatic types change themselves; for the plain ones the parent does it on
    // BN_CLICKED. The three-state box goes 0, 1, 2 and back to 0, and a two-state box clears from
    // any non-zero state.
    switch (type()) {
      case BS_AUTOCHECKBOX: set_check(check_ ? BST_UNCHECKED : BST_CHECKED); break;
      case BS_AUTO3STATE: set_check((check_ + 1) % 3); break;
      case BS_AUTORADIOBUTTON: check_in_group(); break;
      default: break;
    }
    notify_parent(BN_CLICKED);
  }

  // Checks this button and clears every other automatic radio button of its
  // group (from the WS_GROUP control before it to the next WS_GROUP), hidden
  // or disabled ones too.
  void check_in_group() {
    set_check(BST_CHECKED);
    std::vector<HWND> sib;
    for (HWND c = GetWindow(parent(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) sib.push_back(c);
    const auto at = std::find(sib.begin(), sib.end(), hwnd());
    if (at == sib.end()) return;
    auto starts_group = [](HWND h) { return (GetWindowLongPtrW(h, GWL_STYLE) & WS_GROUP) != 0; };
    // With siblings A (WS_GROUP), B, C and D (WS_GROUP), a click on C walks back to A and forward
    // to D, which is left out, so A and B are cleared. A button that starts a group itself stops
    // the walk back at once.
    auto first = at;
    while (first != sib.begin() && !starts_group(*first)) --first;
    // Starts behind this button, so that its own WS_GROUP does not end the range.
    auto end = at + 1;
    while (end != sib.end() && !starts_group(*end)) ++end;
    // BM_SETCHECK makes each sibling run its own set_check, which also takes away its tab stop and
    // sends the parent no BN_CLICKED.
    for (auto it = first; it != end; ++it)
      if (*it != hwnd() && (GetWindowLongPtrW(*it, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
        SendMessageW(*it, BM_SETCHECK, BST_UNCHECKED, 0);
  }

  // What the parent gets to draw an owner-drawn button. paint() passes its paint DC, while
  // redraw() passes none and leaves the drawing to draw_item_now.
  DRAWITEMSTRUCT draw_struct(UINT action, HDC dc) const {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(id());
    dis.itemAction = action;
    dis.itemState = (pushed_ ? ODS_SELECTED : 0) | (focused_ ? ODS_FOCUS : 0) | (enabled() ? 0 : ODS_DISABLED);
    dis.hwndItem = hwnd();
    dis.hDC = dc;
    dis.rcItem = client_of(hwnd());
    return dis;
  }

  // State changes of an owner-drawn button are drawn at once, as the OS does;
  // other buttons paint again later.
  void redraw(UINT action) {
    if (type() == BS_OWNERDRAW)
      draw_item_now(parent(), draw_struct(action, nullptr));
    else
      InvalidateRect(hwnd(), nullptr, FALSE);
  }

  void paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd(), &ps);
    const DWORD t = type();
    // The parent is asked before anything is drawn. Push and owner-drawn buttons ask as buttons;
    // check boxes, radio buttons and group boxes ask as statics.
    ask_parent_colours(t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_OWNERDRAW ? WM_CTLCOLORBTN
                                                                                          : WM_CTLCOLORSTATIC,
                       dc);
    // Draws nothing for an owner-drawn button; its parent does so through the item struct below.
    draw_button_look(hwnd(), dc, check_, pushed_, focused_);
    if (t == BS_OWNERDRAW) {
      DRAWITEMSTRUCT dis = draw_struct(ODA_DRAWENTIRE, dc);
      send_draw_item(parent(), hwnd(), dis);
    }
    EndPaint(hwnd(), &ps);
  }

  UINT check_ = BST_UNCHECKED;
  bool pushed_ = false;
  bool focused_ = false;
  // The mouse went down here and its release is still awaited.
  bool tracking_ = false;
  bool space_ = false;
  bool clicking_ = false;
  // Borrowed from the sender of WM_SETFONT and not deleted here; null until one is set.
  HFONT font_ = nullptr;
};

}  // namespace

// The class above is local to this file, so other code gets buttons only through this creator.
ControlClass button_class() {
  ControlClass c;
  c.name = WC_BUTTONW;
  c.create = [](HWND hwnd, const CREATESTRUCTW&) { return std::make_unique<ButtonControl>(hwnd); };
  return c;
}

}  // namespace platform::win

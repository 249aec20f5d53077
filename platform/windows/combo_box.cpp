// Combo boxes: simple, drop-down and drop-down list, with the extended
// keyboard interface, item data and owner-drawn items. The items live in the
// combo box's list, a "ComboLBox" window (a popup under the combo box while
// it is open; a child for the simple style); the text of the two edit styles
// lives in an edit child.
//
// The notifications come in the OS's order:
//   a pick with the mouse in the open list: CBN_SELENDOK, CBN_CLOSEUP,
//     CBN_SELCHANGE (after which the edit shows the item);
//   arrow keys in the open list: CBN_SELCHANGE for each move; Enter then
//     closes with CBN_SELENDOK, CBN_CLOSEUP; Escape with CBN_SELENDCANCEL,
//     CBN_CLOSEUP;
//   arrow keys on a closed list: CBN_SELENDOK, CBN_SELCHANGE;
//   a click in a simple combo box's list: CBN_SELENDOK, CBN_SELCHANGE;
//   losing the focus: CBN_SELENDCANCEL (and CBN_CLOSEUP when open), then
//     CBN_KILLFOCUS.
// The open list follows the mouse (CB_GETCURSEL answers the item under it)
// and closing it without a choice does not put the old selection back.
#include "classic_draw.h"
#include "controls_internal.h"

#include <algorithm>

namespace platform::win {
namespace {

class ComboBoxControl final : public Control {
 public:
  ComboBoxControl(HWND hwnd, const CREATESTRUCTW& cs) : Control(hwnd), instance_(cs.hInstance) {}

  LRESULT on_message(UINT msg, WPARAM wparam, LPARAM lparam) override {
    for (const ListForward& f : kListForwards)
      if (f.combo == msg)
        return list(f.list, f.params != Params::None ? wparam : 0, f.params == Params::Both ? lparam : 0);
    switch (msg) {
      case WM_CREATE: create_children(); return 0;
      case CB_DELETESTRING: return on_delete_string(wparam, lparam);
      case CB_RESETCONTENT: return on_reset_content();
      case CB_SETCURSEL: return on_set_cur_sel(wparam);
      case CB_SHOWDROPDOWN: return on_show_drop_down(wparam);
      case CB_GETDROPPEDSTATE: return dropped_ ? TRUE : FALSE;
      case CB_GETDROPPEDCONTROLRECT: return on_get_dropped_control_rect(lparam);
      case CB_SETEXTENDEDUI: extended_ui_ = wparam != 0; return CB_OKAY;
      case CB_GETEXTENDEDUI: return extended_ui_ ? TRUE : FALSE;
      case CB_SETITEMHEIGHT: return on_set_item_height(wparam, lparam);
      case CB_GETITEMHEIGHT: return on_get_item_height(wparam);
      case CB_GETEDITSEL: return edit_ ? SendMessageW(edit_, EM_GETSEL, wparam, lparam) : CB_ERR;
      case CB_SETEDITSEL: return on_set_edit_sel(lparam);
      case CB_GETCOMBOBOXINFO: return on_get_combo_box_info(lparam);
      case WM_SETTEXT: return on_set_text(lparam);
      case WM_GETTEXT: return on_get_text(msg, wparam, lparam);
      case WM_GETTEXTLENGTH: return on_get_text_length(msg, wparam, lparam);
      case WM_COMMAND: return on_command(wparam, lparam);
      case WM_CTLCOLORMSGBOX:
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORLISTBOX:
      case WM_CTLCOLORBTN:
      case WM_CTLCOLORDLG:
      case WM_CTLCOLORSCROLLBAR:
      case WM_CTLCOLORSTATIC: return on_ctl_color(msg, wparam, lparam);
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK: return on_button_down(lparam);
      case WM_KEYDOWN: on_key(static_cast<int>(wparam), lparam); return 0;
      case WM_CHAR: return on_char(wparam, lparam);
      case WM_GETDLGCODE: return on_get_dlg_code(lparam);
      case WM_SETFOCUS: return on_set_focus();
      case WM_KILLFOCUS: return on_kill_focus(wparam);
      case WM_DESTROY: return on_destroy();
      case WM_ENABLE: return on_enable(wparam);
      case WM_SETFONT: return on_set_font(wparam, lparam);
      case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
      case WM_PAINT: paint(); return 0;
      case WM_WINDOWPOSCHANGING:
        take_list_height(lparam);
        return default_proc(msg, wparam, lparam);
      default: return default_proc(msg, wparam, lparam);
    }
  }

  Status user_select(int index) override {
    auto lb = list_control();
    if (index < 0 || index >= lb->count())
      return Error::win32(ERROR_INVALID_INDEX, "script: no item " + std::to_string(index) + " in the combo box");
    if (kind() == CBS_SIMPLE) {
      lb->ensure_visible(index);
      mouse_click(list_, centre_of(lb->item_rect(index)));
      return {};
    }
    if (!dropped_) {
      const RECT c = client_of(hwnd());
      mouse_click(hwnd(), POINT{c.right - 3 - kButtonWidth / 2, c.bottom / 2});
    }
    if (!dropped_ || !IsWindow(list_)) return Error::win32(ERROR_ACCESS_DENIED, "script: the combo box did not open");
    lb->ensure_visible(index);
    const POINT at = centre_of(lb->item_rect(index));
    SendMessageW(list_, WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
    mouse_click(list_, at);
    return {};
  }

  std::vector<std::u16string> user_items() const override { return list_control()->user_items(); }
  int user_selection() const override { return current(); }

 private:
  static constexpr int kButtonWidth = 17;
  // The field above a line of text: what the edges and the focus mark take.
  static constexpr int kFieldMargin = kComboFieldHeight - kTextHeight;

  // The combo box messages its list answers: which list message, and which
  // of the parameters go with it.
  enum class Params { Both, WParam, None };
  struct ListForward {
    UINT combo;
    UINT list;
    Params params;
  };
  static constexpr ListForward kListForwards[] = {
      {CB_ADDSTRING, LB_ADDSTRING, Params::Both},
      {CB_INSERTSTRING, LB_INSERTSTRING, Params::Both},
      {CB_GETCOUNT, LB_GETCOUNT, Params::None},
      {CB_GETLBTEXT, LB_GETTEXT, Params::Both},
      {CB_GETLBTEXTLEN, LB_GETTEXTLEN, Params::Both},
      {CB_FINDSTRING, LB_FINDSTRING, Params::Both},
      {CB_FINDSTRINGEXACT, LB_FINDSTRINGEXACT, Params::Both},
      {CB_SETITEMDATA, LB_SETITEMDATA, Params::Both},
      {CB_GETITEMDATA, LB_GETITEMDATA, Params::Both},
      {CB_GETTOPINDEX, LB_GETTOPINDEX, Params::None},
      {CB_SETTOPINDEX, LB_SETTOPINDEX, Params::WParam},
      {CB_INITSTORAGE, LB_INITSTORAGE, Params::Both},
      {CB_SETLOCALE, LB_SETLOCALE, Params::WParam},
      {CB_GETLOCALE, LB_GETLOCALE, Params::None},
      {CB_SETHORIZONTALEXTENT, LB_SETHORIZONTALEXTENT, Params::WParam},
      {CB_GETHORIZONTALEXTENT, LB_GETHORIZONTALEXTENT, Params::None},
      {CB_GETCURSEL, LB_GETCURSEL, Params::None},
  };

  // --- one handler per message ---------------------------------------------

  LRESULT on_delete_string(WPARAM wparam, LPARAM lparam) {
    const LRESULT r = list(LB_DELETESTRING, wparam, lparam);
    InvalidateRect(hwnd(), nullptr, FALSE);
    return r;
  }

  LRESULT on_reset_content() {
    list(LB_RESETCONTENT, 0, 0);
    if (edit_) set_edit_quietly(u"");
    InvalidateRect(hwnd(), nullptr, FALSE);
    return CB_OKAY;
  }

  LRESULT on_set_cur_sel(WPARAM wparam) {
    const auto index = static_cast<int>(wparam);
    const bool valid = index >= 0 && index < list_control()->count();
    // An index out of range clears the selection, as -1 does.
    list(LB_SETCURSEL, static_cast<WPARAM>(valid ? index : -1), 0);
    sync_edit();
    InvalidateRect(hwnd(), nullptr, FALSE);
    return valid ? index : CB_ERR;
  }

  LRESULT on_show_drop_down(WPARAM wparam) {
    if (wparam)
      drop();
    else if (dropped_)
      roll_up(false);
    return TRUE;
  }

  LRESULT on_get_dropped_control_rect(LPARAM lparam) const {
    if (lparam) *reinterpret_cast<RECT*>(lparam) = dropped_rect();
    return TRUE;
  }

  LRESULT on_set_item_height(WPARAM wparam, LPARAM lparam) {
    const auto index = static_cast<int>(wparam);
    const auto h = static_cast<int>(LOWORD(static_cast<DWORD_PTR>(lparam)));
    if (h <= 0 || h > 255) return CB_ERR;
    if (index == -1) {
      field_height_ = h;
      fit_closed_height();
      return CB_OKAY;
    }
    return list(LB_SETITEMHEIGHT, wparam, lparam);
  }

  LRESULT on_get_item_height(WPARAM wparam) const {
    return static_cast<int>(wparam) == -1 ? field_height_ : list(LB_GETITEMHEIGHT, wparam, 0);
  }

  LRESULT on_set_edit_sel(LPARAM lparam) {
    if (!edit_) return CB_ERR;
    SendMessageW(edit_, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lparam)))),
                 static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lparam))));
    return TRUE;
  }

  LRESULT on_get_combo_box_info(LPARAM lparam) const {
    auto* info = reinterpret_cast<COMBOBOXINFO*>(lparam);
    if (!info) return FALSE;
    const RECT c = client_of(hwnd());
    info->rcItem = RECT{3, 3, c.right - 3 - (kind() == CBS_SIMPLE ? 0 : kButtonWidth), 3 + field_height_};
    info->rcButton = kind() == CBS_SIMPLE ? RECT{0, 0, 0, 0}
                                          : RECT{c.right - 3 - kButtonWidth, 3, c.right - 3, 3 + field_height_};
    info->stateButton = 0;
    info->hwndCombo = hwnd();
    info->hwndItem = edit_ ? edit_ : hwnd();
    info->hwndList = list_;
    return TRUE;
  }

  LRESULT on_set_text(LPARAM lparam) {
    if (!edit_) return CB_ERR;
    set_edit_quietly(reinterpret_cast<LPCWSTR>(lparam) ? reinterpret_cast<LPCWSTR>(lparam) : u"");
    return TRUE;
  }

  LRESULT on_get_text(UINT msg, WPARAM wparam, LPARAM lparam) const {
    if (edit_) return SendMessageW(edit_, msg, wparam, lparam);
    return copy_text_out(list_control()->item_text(current()), wparam, lparam);
  }

  LRESULT on_get_text_length(UINT msg, WPARAM wparam, LPARAM lparam) const {
    if (edit_) return SendMessageW(edit_, msg, wparam, lparam);
    return static_cast<LRESULT>(list_control()->item_text(current()).size());
  }

  LRESULT on_command(WPARAM wparam, LPARAM lparam) {
    if (reinterpret_cast<HWND>(lparam) == list_) on_list(HIWORD(wparam));
    if (edit_ && reinterpret_cast<HWND>(lparam) == edit_) on_edit(HIWORD(wparam));
    return 0;
  }

  LRESULT on_ctl_color(UINT msg, WPARAM wparam, LPARAM lparam) const {
    // The colours of the edit and the list are the parent's to choose.
    return parent() ? SendMessageW(parent(), msg, wparam, lparam) : 0;
  }

  LRESULT on_button_down(LPARAM lparam) {
    if (GetFocus() != hwnd() && GetFocus() != edit_) SetFocus(hwnd());
    if (kind() == CBS_SIMPLE) return 0;
    const RECT c = client_of(hwnd());
    // The edit style opens only from its button.
    if (kind() == CBS_DROPDOWN && GET_X_LPARAM(lparam) < c.right - 3 - kButtonWidth) return 0;
    if (dropped_)
      roll_up(false);
    else
      drop();
    return 0;
  }

  LRESULT on_char(WPARAM wparam, LPARAM lparam) {
    if (!edit_) {
      tracking_keys_ = dropped_;
      SendMessageW(list_, WM_CHAR, wparam, lparam);
      tracking_keys_ = false;
    }
    return 0;
  }

  LRESULT on_get_dlg_code(LPARAM lparam) const {
    LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
    const auto* m = reinterpret_cast<const MSG*>(lparam);
    if (dropped_ && m && m->message == WM_KEYDOWN &&
        (m->wParam == static_cast<WPARAM>(VK_RETURN) || m->wParam == static_cast<WPARAM>(VK_ESCAPE)))
      code |= DLGC_WANTMESSAGE;
    return code;
  }

  LRESULT on_set_focus() {
    if (edit_) {
      SetFocus(edit_);
      SendMessageW(edit_, EM_SETSEL, 0, -1);
    } else {
      gain_focus();
    }
    return 0;
  }

  LRESULT on_kill_focus(WPARAM wparam) {
    HWND next = reinterpret_cast<HWND>(wparam);
    if (!next || (next != edit_ && next != list_)) lose_focus();
    return 0;
  }

  LRESULT on_destroy() {
    // The open list is a popup of the dialog's: it goes with its combo box.
    if (kind() != CBS_SIMPLE && IsWindow(list_)) DestroyWindow(list_);
    return 0;
  }

  LRESULT on_enable(WPARAM wparam) {
    if (edit_) EnableWindow(edit_, static_cast<BOOL>(wparam));
    EnableWindow(list_, static_cast<BOOL>(wparam));
    if (!wparam && dropped_) roll_up(false);
    InvalidateRect(hwnd(), nullptr, TRUE);
    return 0;
  }

  LRESULT on_set_font(WPARAM wparam, LPARAM lparam) {
    font_ = reinterpret_cast<HFONT>(wparam);
    if (edit_) SendMessageW(edit_, WM_SETFONT, wparam, lparam);
    SendMessageW(list_, WM_SETFONT, wparam, lparam);
    // A field the combo draws itself holds a line of its font; the owner
    // sizes its own.
    if (!(style() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))) {
      field_height_ = line_height(font_of(hwnd())) + kFieldMargin;
      if (edit_) {
        RECT e{};
        GetClientRect(edit_, &e);
        SetWindowPos(edit_, nullptr, 0, 0, e.right, field_height_, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      fit_closed_height();
    }
    return 0;
  }

  // --- what the handlers share ---------------------------------------------

  DWORD kind() const { return style() & 3; }
  std::shared_ptr<ListBoxControl> list_control() const { return control_as<ListBoxControl>(list_); }
  int current() const {
    auto lb = list_control();
    return lb ? lb->current() : -1;
  }
  LRESULT list(UINT msg, WPARAM wparam, LPARAM lparam) const { return SendMessageW(list_, msg, wparam, lparam); }

  int dropped_width() const {
    RECT w{};
    GetWindowRect(hwnd(), &w);
    return std::max(dropped_width_, static_cast<int>(w.right - w.left));
  }

  RECT dropped_rect() const {
    RECT w{};
    GetWindowRect(hwnd(), &w);
    return RECT{w.left, w.bottom, w.left + dropped_width(), w.bottom + list_height_};
  }

  void create_children() {
    const DWORD s = style();
    // The scroll bar styles are the list's; the combo box itself has none.
    set_style_bits(hwnd(), 0, WS_VSCROLL | WS_HSCROLL);
    const RECT c = client_of(hwnd());
    const int width = c.right;
    // Items start as high as a line of the parent's font (a dialog's is set
    // before its controls are made), the field as the combo draws its own:
    // what an owner does not size is that high.
    const UINT line = static_cast<UINT>(line_height(font_of(parent())));
    UINT item_height = line;
    field_height_ = static_cast<int>(line) + kFieldMargin;
    if (s & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
      // The owner sizes the selection field (item -1) and, for fixed items,
      // the items of the list (item 0).
      MEASUREITEMSTRUCT field{ODT_COMBOBOX, static_cast<UINT>(id()), static_cast<UINT>(-1),
                              static_cast<UINT>(width), static_cast<UINT>(field_height_), 0};
      SendMessageW(parent(), WM_MEASUREITEM, field.CtlID, reinterpret_cast<LPARAM>(&field));
      field_height_ = std::clamp<int>(static_cast<int>(field.itemHeight), 1, 255);
      if (s & CBS_OWNERDRAWFIXED) {
        MEASUREITEMSTRUCT items{ODT_COMBOBOX, static_cast<UINT>(id()), 0, static_cast<UINT>(width), line, 0};
        SendMessageW(parent(), WM_MEASUREITEM, items.CtlID, reinterpret_cast<LPARAM>(&items));
        item_height = std::clamp<UINT>(items.itemHeight, 1, 255);
      }
    }
    DWORD list_style = WS_BORDER | LBS_NOTIFY | LBS_COMBOBOX | (s & WS_VSCROLL);
    if (s & CBS_OWNERDRAWFIXED) list_style |= LBS_OWNERDRAWFIXED;
    if (s & CBS_OWNERDRAWVARIABLE) list_style |= LBS_OWNERDRAWVARIABLE;
    if (s & CBS_SORT) list_style |= LBS_SORT;
    if (s & CBS_HASSTRINGS) list_style |= LBS_HASSTRINGS;
    if (s & CBS_NOINTEGRALHEIGHT) list_style |= LBS_NOINTEGRALHEIGHT;
    if (s & CBS_DISABLENOSCROLL) list_style |= LBS_DISABLENOSCROLL;
    const int closed = field_height_ + 6;
    list_height_ = std::max(static_cast<int>(c.bottom) - closed, static_cast<int>(item_height) + 2);
    auto* menu = reinterpret_cast<HMENU>(static_cast<intptr_t>(kComboListId));
    if (kind() == CBS_SIMPLE) {
      list_ = CreateWindowExW(0, WC_COMBOLBOXW, nullptr, list_style | WS_CHILD | WS_VISIBLE, 0, closed, width,
                              list_height_, hwnd(), menu, instance_, nullptr);
    } else {
      list_ = CreateWindowExW(WS_EX_TOOLWINDOW, WC_COMBOLBOXW, nullptr, list_style | WS_POPUP, 0, 0, width,
                              list_height_, hwnd(), menu, instance_, nullptr);
      fit_closed_height();
    }
    if (auto lb = list_control()) lb->set_combo(hwnd());
    if (s & CBS_OWNERDRAWFIXED) list(LB_SETITEMHEIGHT, 0, static_cast<LPARAM>(item_height));
    if (kind() == CBS_SIMPLE || kind() == CBS_DROPDOWN) {
      DWORD edit_style = WS_CHILD | WS_VISIBLE;
      if (s & CBS_AUTOHSCROLL) edit_style |= ES_AUTOHSCROLL;
      if (s & CBS_UPPERCASE) edit_style |= ES_UPPERCASE;
      if (s & CBS_LOWERCASE) edit_style |= ES_LOWERCASE;
      if (s & CBS_OEMCONVERT) edit_style |= ES_OEMCONVERT;
      const int edit_width = width - 6 - (kind() == CBS_SIMPLE ? 0 : kButtonWidth);
      edit_ = CreateWindowExW(0, WC_EDITW, nullptr, edit_style, 3, 3, std::max(edit_width, 0), field_height_, hwnd(),
                              reinterpret_cast<HMENU>(static_cast<intptr_t>(kComboEditId)), instance_, nullptr);
      if (auto e = control_as<EditControl>(edit_)) e->set_combo(hwnd());
    }
  }

  // A drop-down combo box's window is as high as its closed form.
  // As the OS does: a drop-down combo box sized taller than its closed
  // height keeps that height, and the rest becomes its list's height.
  void take_list_height(LPARAM lparam) {
    auto* pos = reinterpret_cast<WINDOWPOS*>(lparam);
    if (!pos || !list_ || kind() == CBS_SIMPLE || (pos->flags & SWP_NOSIZE)) return;
    const RECT in = frame_insets(style(), static_cast<DWORD>(GetWindowLongPtrW(hwnd(), GWL_EXSTYLE)));
    const int closed = field_height_ + 6 + in.top + in.bottom;
    if (pos->cy <= closed) return;
    list_height_ = pos->cy - closed;
    pos->cy = closed;
  }

  void fit_closed_height() {
    if (kind() == CBS_SIMPLE) return;
    RECT w{};
    GetWindowRect(hwnd(), &w);
    const RECT in = frame_insets(style(), static_cast<DWORD>(GetWindowLongPtrW(hwnd(), GWL_EXSTYLE)));
    SetWindowPos(hwnd(), nullptr, 0, 0, w.right - w.left, field_height_ + 6 + in.top + in.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  void set_edit_quietly(std::u16string_view text) {
    quiet_edit_ = true;
    const std::u16string t(text);
    SetWindowTextW(edit_, t.c_str());
    quiet_edit_ = false;
  }

  // The edit shows the selected item (nothing without one).
  void sync_edit() {
    if (edit_) {
      set_edit_quietly(list_control()->item_text(current()));
      if (GetFocus() == edit_) SendMessageW(edit_, EM_SETSEL, 0, -1);
    }
    InvalidateRect(hwnd(), nullptr, FALSE);
  }

  void drop() {
    if (dropped_ || kind() == CBS_SIMPLE || !enabled()) return;
    notify_parent(CBN_DROPDOWN);
    if (!IsWindow(hwnd())) return;
    dropped_ = true;
    const RECT r = dropped_rect();
    SetWindowPos(list_, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    if (auto lb = list_control()) lb->ensure_visible(current());
    InvalidateRect(hwnd(), nullptr, FALSE);
  }

  void roll_up(bool ok) {
    notify_parent(ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (!IsWindow(hwnd()) || kind() == CBS_SIMPLE || !dropped_) return;
    dropped_ = false;
    ShowWindow(list_, SW_HIDE);
    InvalidateRect(hwnd(), nullptr, FALSE);
    notify_parent(CBN_CLOSEUP);
  }

  void on_list(WORD code) {
    if (code == LBN_DBLCLK && kind() == CBS_SIMPLE) notify_parent(CBN_DBLCLK);
    if (code != LBN_SELCHANGE) return;
    if (tracking_keys_) {
      // An arrow key in the open list: the selection moves, the list stays.
      notify_parent(CBN_SELCHANGE);
    } else if (dropped_) {
      roll_up(true);
      notify_parent(CBN_SELCHANGE);
    } else {
      notify_parent(CBN_SELENDOK);
      notify_parent(CBN_SELCHANGE);
    }
    if (IsWindow(hwnd())) sync_edit();
  }

  void on_edit(WORD code) {
    switch (code) {
      case EN_UPDATE:
        if (!quiet_edit_) notify_parent(CBN_EDITUPDATE);
        return;
      case EN_CHANGE: {
        if (quiet_edit_) return;
        notify_parent(CBN_EDITCHANGE);
        // The list follows what is typed: the first item it starts, while
        // the list is open; no item when nothing matches.
        WCHAR buf[512];
        GetWindowTextW(edit_, buf, 512);
        const LRESULT at = list(LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(buf));
        if (at == LB_ERR || !*buf)
          list(LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        else if (dropped_)
          list(LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        return;
      }
      case EN_SETFOCUS: gain_focus(); return;
      case EN_KILLFOCUS: {
        HWND next = GetFocus();
        if (!next || (next != hwnd() && next != edit_ && next != list_)) lose_focus();
        return;
      }
      default: return;
    }
  }

  void gain_focus() {
    if (focused_) return;
    focused_ = true;
    InvalidateRect(hwnd(), nullptr, FALSE);
    notify_parent(CBN_SETFOCUS);
  }

  void lose_focus() {
    if (!focused_) return;
    roll_up(false);
    if (!IsWindow(hwnd())) return;
    focused_ = false;
    InvalidateRect(hwnd(), nullptr, FALSE);
    notify_parent(CBN_KILLFOCUS);
  }

  void on_key(int vk, LPARAM lparam) {
    const bool alt = GetKeyState(VK_MENU) < 0;
    const bool simple = kind() == CBS_SIMPLE;
    if (!simple && (vk == VK_F4 || (alt && (vk == VK_UP || vk == VK_DOWN)))) {
      // The extended interface leaves F4 alone.
      if (vk == VK_F4 && extended_ui_) return;
      if (dropped_)
        roll_up(true);
      else
        drop();
      return;
    }
    switch (vk) {
      case VK_RETURN:
        if (dropped_) roll_up(true);
        return;
      case VK_ESCAPE:
        if (dropped_) roll_up(false);
        return;
      case VK_DOWN:
        if (extended_ui_ && !simple && !dropped_) {
          drop();
          return;
        }
        break;
      case VK_UP:
      case VK_PRIOR:
      case VK_NEXT: break;
      case VK_HOME:
      case VK_END:
        if (edit_) return;
        break;
      default: return;
    }
    tracking_keys_ = dropped_;
    SendMessageW(list_, WM_KEYDOWN, static_cast<WPARAM>(vk), lparam);
    tracking_keys_ = false;
  }

  void paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd(), &ps);
    ask_parent_colours(WM_CTLCOLOREDIT, dc);
    {
      const RECT c = client_of(hwnd());
      const bool simple = kind() == CBS_SIMPLE;
      const RECT field{3, 3, c.right - 3 - (simple ? 0 : kButtonWidth), 3 + field_height_};
      const RECT button = simple ? RECT{0, 0, 0, 0} : RECT{c.right - 3 - kButtonWidth, 3, c.right - 3, 3 + field_height_};
      const int sel = current();
      draw_combo_look(hwnd(), dc, sel >= 0 ? list_control()->item_text(sel) : std::u16string(), field, button,
                      edit_ != nullptr, focused_ && !dropped_,
                      (style() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0);
    }
    if (!edit_ && (style() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))) {
      const int sel = current();
      const RECT c = client_of(hwnd());
      DRAWITEMSTRUCT dis{};
      dis.CtlType = ODT_COMBOBOX;
      dis.CtlID = static_cast<UINT>(id());
      dis.itemID = static_cast<UINT>(sel);
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = ODS_COMBOBOXEDIT | (focused_ && !dropped_ ? ODS_SELECTED | ODS_FOCUS : 0) |
                      (enabled() ? 0 : ODS_DISABLED);
      dis.hwndItem = hwnd();
      dis.hDC = dc;
      dis.rcItem = RECT{3, 3, c.right - 3 - kButtonWidth, 3 + field_height_};
      dis.itemData = sel >= 0 ? static_cast<ULONG_PTR>(list(LB_GETITEMDATA, static_cast<WPARAM>(sel), 0)) : 0;
      // The owner draws in the field: what it draws past the field stays off
      // the drop button and the edges.
      const int saved = SaveDC(dc);
      IntersectClipRect(dc, dis.rcItem.left, dis.rcItem.top, dis.rcItem.right, dis.rcItem.bottom);
      send_draw_item(parent(), hwnd(), dis);
      RestoreDC(dc, saved);
    }
    EndPaint(hwnd(), &ps);
  }

  HINSTANCE instance_;
  HWND list_ = nullptr;
  HWND edit_ = nullptr;
  bool dropped_ = false;
  bool extended_ui_ = false;
  bool focused_ = false;
  bool tracking_keys_ = false;
  bool quiet_edit_ = false;
  int field_height_ = kComboFieldHeight;
  int list_height_ = 0;
  int dropped_width_ = 0;
  HFONT font_ = nullptr;
};

}  // namespace

ControlClass combo_box_class() {
  ControlClass c;
  c.name = WC_COMBOBOXW;
  c.create = [](HWND hwnd, const CREATESTRUCTW& cs) { return std::make_unique<ComboBoxControl>(hwnd, cs); };
  return c;
}

}  // namespace platform::win

BOOL GetComboBoxInfo(HWND combo, COMBOBOXINFO* info) {
  if (!info || info->cbSize != sizeof(COMBOBOXINFO)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!platform::control_as<platform::win::ComboBoxControl>(combo)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return SendMessageW(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(info)) ? TRUE : FALSE;
}
